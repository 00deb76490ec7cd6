#pragma once

#include "interfaces/scripting/seed_key_handler.h"

#include <QCoreApplication>
#include <QLibrary>

class ZelSignalIf;

/// Computes keys with a shared library that exports
///
///     extern "C" int32_t ASAP1A_CCP_ComputeKeyFromSeed(char* seed, uint32_t seed_length,
///                                                      char* key, uint32_t key_size, uint32_t* key_length);
class DiagSeedKeyHandler final : public SeedKeyHandler {
    Q_DECLARE_TR_FUNCTIONS(DiagSeedKeyHandler)

public:
    /// Loads the library at once. Failures and every computation go to the log of `owner`, which may be null.
    DiagSeedKeyHandler(ZelSignalIf* owner, const QString& file_name);
    ~DiagSeedKeyHandler() override;

    /// Whether the library is loaded and has the entry point.
    bool is_loaded() const { return entry_point_ != nullptr; }

    /// The status is -1 unless the library is loaded. The log hides the key's bytes.
    Result compute_key(std::span<const uint8_t> seed, std::span<uint8_t> key) override;

    /// Logs "Test Seed&Key" and the library's answers to five fixed seeds, keys included.
    void self_test();

private:
    using EntryPoint = int32_t (*)(char*, uint32_t, char*, uint32_t, uint32_t*);
    enum class KeyLog { hidden, shown };

    Result compute(std::span<const uint8_t> seed, std::span<uint8_t> key, KeyLog key_log);

    ZelSignalIf* owner_;
    QLibrary library_;
    EntryPoint entry_point_ = nullptr;
};
