/*
 * Sets up a main window with a diagnostics interface for the window tests. Fixture files are
 * copied into a temporary folder and read from there, after which a test picks the entities to
 * measure and opens its window through WindowRig. It can also produce small flash containers for
 * the tests that load files.
 */
#pragma once

#include "base/byte_order.h"
#include "diag/diag_if.h"
#include "diag/windows/diag_window.h"
#include "diag/windows/memory_window.h"
#include "support/files.h"
#include "support/window_rig.h"

namespace test_support {

/// A main window with one diagnostics interface "Diag1" that has read the fixtures.
class DiagWindowRig : public WindowRig {
public:
    DiagWindowRig()
    {
        // Both window types are registered here, before a test can open one by its type name.
        register_diag_window();
        register_memory_window();
    }

    ZelDiagIf& add_diag(const QStringList& fixtures, const char* group = nullptr)
    {
        ZelDiagIf& diag = add_interface<ZelDiagIf>(&host, &host.notification);
        QStringList paths;
        for (const QString& name : fixtures)
            paths.append(folder.write(name, read_file(ZEL_TEST_DATA_DIR + "/" + name)));
        // The files are read before the group is restored, since the group names something inside
        // them. Without a group none is chosen.
        diag.set_description_files(paths);
        if (group)
            diag.restore_group(group);
        return diag;
    }

    // Replaces the interface's whole selection, so a second call with other names takes the
    // earlier signals away. The references carry names alone, and the interface has to find the
    // entities.
    void measure(ZelDiagIf& diag, const std::vector<const char*>& names)
    {
        PhList<PhEntityRef> references;
        for (const char* name : names)
            references.append_new().set_name(name);
        diag.set_entity_refs(std::move(references));
    }

    /// A flash container of 512-byte records: "BEG " with start and length, then "DATA" records.
    QString write_container(const QString& name, uint32_t start, const QByteArray& bytes)
    {
        QByteArray file;
        // Numbers are big-endian, with the start address at offset 12 and the total length at
        // offset 20. The replace() calls put in as many bytes as they take out, which keeps a
        // record at 512 bytes.
        QByteArray begin(512, '\0');
        begin.replace(0, 4, "BEG ");
        store_be<uint32_t>(reinterpret_cast<uint8_t*>(begin.data()) + 12, start);
        store_be<uint32_t>(reinterpret_cast<uint8_t*>(begin.data()) + 20, uint32_t(bytes.size()));
        file += begin;
        // A data record holds its 2-byte length at offset 4 and up to 500 bytes from offset 6, the
        // rest staying zero. 501 bytes would need two of them, and empty input leaves the BEG
        // record alone.
        for (int at = 0; at < bytes.size(); at += 500) {
            QByteArray data(512, '\0');
            const QByteArray part = bytes.mid(at, 500);
            data.replace(0, 4, "DATA");
            store_be<uint16_t>(reinterpret_cast<uint8_t*>(data.data()) + 4, uint16_t(part.size()));
            data.replace(6, part.size(), part);
            file += data;
        }
        return folder.write(name, file);
    }

    TempDir folder;
};

} // namespace test_support
