/*
 * Builds AUTOSAR texts out of nested elements and loads them for the tests. The function xml makes
 * the elements, the helpers after it wrap them up to whole files, and Loaded parses such a text
 * into a workspace.
 */
#pragma once

// Shorthands for writing AUTOSAR files.

#include "ecudesc/autosar/reader.h"
#include "support/descriptions.h"

#include <QByteArrayList>

struct Loaded : test_support::LoadedDescription<ArxmlReader> {
    using LoadedDescription::LoadedDescription;

    // Needs a load that made at least one layer.
    PhLayer& root() const { return *workspace.layers.first_element(); }
};

/// The content inside the elements of a path such as "A/B".
inline QByteArray xml(const QByteArray& path, const QByteArray& content = {})
{
    QByteArray text = content;
    // Works from the last tag outwards: for A/B the content goes into B first, and the result into
    // A.
    for (QByteArrayList tags = path.split('/'); !tags.empty(); tags.pop_back())
        text = "<" + tags.back() + ">" + text + "</" + tags.back() + ">";
    return text;
}

inline QByteArray named(const QByteArray& path, const QByteArray& name, const QByteArray& content = {})
{
    // The name goes into the last element of the path only.
    return xml(path, xml("SHORT-NAME", name) + content);
}

inline QByteArray package(const QByteArray& name, const QByteArray& elements)
{
    return named("AR-PACKAGE", name, xml("ELEMENTS", elements));
}

inline QByteArray v3_file(const QByteArray& packages)
{
    return xml("AUTOSAR/TOP-LEVEL-PACKAGES", packages);
}

/// A file with the one package "/P".
inline QByteArray v4_file(const QByteArray& elements)
{
    return xml("AUTOSAR/AR-PACKAGES", package("P", elements));
}

inline QByteArray vehicle(const QString& layout)
{
    return test_support::read_file(QString("%1/vehicle_%2.arxml").arg(ZEL_TEST_DATA_DIR, layout));
}
