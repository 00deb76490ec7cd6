#include "interfaces/scripting/natives.h"

#include "base/paths.h"
#include "base/utf8.h"
#include "interfaces/log_format.h"
#include "interfaces/scripting/diag_seed_key_handler.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/rsa.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_if.h"
#include "script/machine/script_call.h"

#include <QFileInfo>

namespace {

// Whatever their parameters are called, the three RSA functions take modulus, exponent, input, output and block size.
constexpr std::string_view declarations = R"(
int rsaEncrypt (char inbuf [], char outbuf[], int nbytes, char outbuf[], int nbytes);
int rsaDecrypt (char inbuf [], char outbuf[], int nbytes, char outbuf[], int nbytes);
int rsaCalc (char rsa_e [], char rsa_n [], char inbuf [], char outbuf[], int nbytes);
int seedkeyLoadDll (char dll_name []);
int seedkeyComputeKey (char inbuf [], int inbuf_len, char outbuf [], int outbuf_len);
)";

constexpr size_t rsa_key_bits = 1024;
constexpr int32_t rsa_block_size = rsa_key_bits / 8;
constexpr int32_t rsa_plain_text_size = 116;

enum Result : int32_t { success = 0, bad_argument = -1, bad_key = -2, bad_library = -2 };

Result run_rsa(const ScriptCall& call, const char* name, int32_t input_size)
{
    qCDebug(runtime_log, "%s, size=%u pos_inbuf=%u pos_outbuf=%u", name, call.get_int(4), call.address(2),
            call.address(3));
    const auto modulus = text_argument(call, 0);
    const auto exponent = text_argument(call, 1);
    const auto input = array_argument(call, 2, input_size);
    const auto output = array_argument(call, 3, rsa_block_size);
    if (call.get_int(4) != rsa_block_size || !modulus || !exponent || !input || !output)
        return bad_argument;

    ZelRsa rsa(rsa_key_bits);
    if (!rsa.load_key(*modulus, *exponent)) {
        qCDebug(runtime_log, "Error: load_key() failed");
        return bad_key;
    }
    return rsa.exponentiate(*input, *output) ? success : bad_argument;
}

ScriptNativeBinding rsa_native(const char* name, int32_t input_size)
{
    return {name, [=](ScriptCall& call) { call.return_int(run_rsa(call, name, input_size)); }};
}

Result load_library(ZelSignalIf& owner, const ScriptCall& call)
{
    const auto name_argument = text_argument(call, 0);
    if (!name_argument)
        return bad_argument;
    ScriptHost& host = owner.script_host();
    host.set_seed_key_handler(nullptr);

    const QString name = from_utf8(*name_argument);
    const QFileInfo file(native_stored_path(name));
    if (!file.isFile() || !file.isReadable()) {
        owner.log_warning(DiagSeedKeyHandler::tr("Load Seed&Key DLL '%1' - FILE NOT FOUND.").arg(name));
        return bad_argument;
    }
    owner.log_info(DiagSeedKeyHandler::tr("Loading Seed&Key DLL '%1' ...").arg(name));
    host.set_seed_key_handler(std::make_unique<DiagSeedKeyHandler>(&owner, name));
    return host.seed_key_handler()->is_loaded() ? success : bad_library;
}

/// Answers the key's length.
int32_t compute_key(const ZelSignalIf& owner, const ScriptCall& call)
{
    qCDebug(runtime_log, "seedkeyComputeKey, insize=%u outsize=%u pos_inbuf=%u pos_outbuf=%u", call.get_int(1),
            call.get_int(3), call.address(0), call.address(2));
    SeedKeyHandler* const handler = owner.script_host().seed_key_handler();
    if (!handler) {
        owner.log_warning(DiagSeedKeyHandler::tr("Seed&Key: DLL NOT LOADED."));
        return bad_argument;
    }
    const auto seed = array_argument(call, 0, call.get_int(1));
    const auto key = array_argument(call, 2, call.get_int(3));
    if (!seed || !key)
        return bad_argument;

    const SeedKeyHandler::Result result = handler->compute_key(*seed, *key);
    qCDebug(runtime_log, "get_key_for_seed() -> %d", result.status);
    return static_cast<int32_t>(result.key_length);
}

} // namespace

int add_crypto_natives(ZelScriptRuntime& runtime)
{
    ZelSignalIf& owner = runtime.owner();
    const ScriptNativeBinding natives[] = {
        rsa_native("rsaEncrypt", rsa_plain_text_size),
        rsa_native("rsaDecrypt", rsa_block_size),
        rsa_native("rsaCalc", rsa_block_size),
        {"seedkeyLoadDll", [&owner](ScriptCall& call) { call.return_int(load_library(owner, call)); }},
        {"seedkeyComputeKey", [&owner](ScriptCall& call) { call.return_int(compute_key(owner, call)); }},
    };
    return runtime.add_definitions(declarations, natives);
}
