#include "interfaces/scripting/diag_seed_key_handler.h"

#include "base/paths.h"
#include "interfaces/signal_if.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr char entry_point_name[] = "ASAP1A_CCP_ComputeKeyFromSeed";
constexpr uint32_t key_length_mask = 0xffff;

QString hex_bytes(std::span<const uint8_t> bytes)
{
    const auto* const data = reinterpret_cast<const char*>(bytes.data());
    return QString::fromLatin1(QByteArray(data, static_cast<int>(bytes.size())).toHex(' '));
}

QString hidden_bytes(size_t count)
{
    return QStringLiteral("** ").repeated(static_cast<int>(count)).trimmed();
}

} // namespace

// The path is made absolute because the loader would look a bare name up on the system's library path.
DiagSeedKeyHandler::DiagSeedKeyHandler(ZelSignalIf* owner, const QString& file_name)
    : owner_(owner), library_(QFileInfo(native_stored_path(file_name)).absoluteFilePath())
{
    if (!library_.load()) {
        if (owner_)
            owner_->log_error(tr("Diag: Unable to load DLL '%1'.").arg(file_name));
        return;
    }
    entry_point_ = reinterpret_cast<EntryPoint>(library_.resolve(entry_point_name));
    if (!entry_point_ && owner_)
        owner_->log_error(tr("Diag: Unable to resolve function '%1'").arg(entry_point_name));
}

DiagSeedKeyHandler::~DiagSeedKeyHandler()
{
    library_.unload();
}

SeedKeyHandler::Result DiagSeedKeyHandler::compute_key(std::span<const uint8_t> seed, std::span<uint8_t> key)
{
    return compute(seed, key, KeyLog::hidden);
}

void DiagSeedKeyHandler::self_test()
{
    constexpr std::array<uint8_t, 4> seed{0x78, 0x56, 0x34, 0x12};
    if (owner_)
        owner_->log_info(tr("Test Seed&Key"));
    for (const size_t seed_length : {4, 1, 2, 3, 4}) {
        std::array<uint8_t, 100> key{};
        compute(std::span(seed).first(seed_length), key, KeyLog::shown);
    }
}

SeedKeyHandler::Result DiagSeedKeyHandler::compute(std::span<const uint8_t> seed, std::span<uint8_t> key,
                                                   KeyLog key_log)
{
    if (!entry_point_)
        return {.status = -1};

    // The entry point may write to its seed, and the caller's key buffer may be the seed's.
    const QString seed_text = hex_bytes(seed);
    std::vector<char> seed_copy(seed.begin(), seed.end());
    seed_copy.push_back('\0');

    uint32_t reported_length = 0;
    const int status =
        entry_point_(seed_copy.data(), static_cast<uint32_t>(seed.size()), reinterpret_cast<char*>(key.data()),
                     static_cast<uint32_t>(key.size()), &reported_length);
    const size_t key_length = std::min<size_t>(reported_length & key_length_mask, key.size());

    if (owner_) {
        const QString key_text = key_log == KeyLog::shown ? hex_bytes(key.first(key_length)) : hidden_bytes(key_length);
        owner_->log_info(tr("Seed: %1").arg(seed_text));
        owner_->log_info(tr("Key:  %1").arg(key_text));
        owner_->log_info(tr("Result: %1").arg(status));
    }
    return {status, key_length};
}
