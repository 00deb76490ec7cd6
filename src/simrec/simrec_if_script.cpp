// ZelSimRecIf: the script's functions and its "DataRecord" hook.

#include "simrec/simrec_if.h"

#include "interfaces/log_format.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "script/compiler/symbol.h"
#include "script/machine/script_call.h"
#include "simrec/video/video_engine.h"

namespace {

// Each function declared here has an entry of the same name in the natives table of
// add_script_definitions, and the two go to the runtime together. The return type must agree with
// what the native returns: videoGetTime is the one double, the others return an int. A function
// added here needs its native there as well.
constexpr std::string_view declarations = R"(__pragma_internal;
int videoStart ();
int videoStop ();
int videoPause ();
int videoGrabSample (char filename[]);
int videoToggleFullScreen ();
int videoStepOneFrame ();
int videoStepFrames (int n);
double videoGetTime ();
int videoSetRate (double rate);
int videoAdjustRate (double rate_inc);
int videoSetPositionAbs (double position);
int videoSetPositionRel (double position);
int dataPause ();
int dataResume ();
)";

constexpr char record_hook[] = "DataRecord";
constexpr char record_struct[] = "SIMREC_GLOBAL_RECORD_STRUCT";
// Matches the size of a double, the type of each record member, so that every member lies on a
// multiple of 8.
constexpr uint32_t record_alignment = 8;
/// Above the kinds of the script's own hooks, so that the trigger calls back.
constexpr uint32_t data_lines_kind = 0x100000;

/// The script sees 0 for success and -1 for any failure.
int script_result(int engine_result)
{
    return engine_result == ZelVideoEngine::ok ? 0 : -1;
}

} // namespace

// Binds the script's functions to the video engine and to the replay's pause flag. The natives
// keep a reference to the engine and the this pointer, so both must outlive the script that calls
// them. A result other than 0 is logged and handed on to the caller.
int ZelSimRecIf::add_script_definitions()
{
    unbind_columns();
    ZelVideoEngine& engine = *engine_;
    // Wraps an engine operation as a native: it runs the operation with the call's arguments and
    // returns its code to the script through script_result.
    const auto video = [](auto operation) {
        return [operation](ScriptCall& call) { call.return_int(script_result(operation(call))); };
    };
    const ScriptNativeBinding natives[] = {
        {"videoStart", video([&engine](ScriptCall&) { return engine.start(); })},
        {"videoStop", video([&engine](ScriptCall&) { return engine.stop(); })},
        {"videoPause", video([&engine](ScriptCall&) { return engine.pause(); })},
        {"videoGrabSample", video([&engine](ScriptCall& call) {
             // The text comes as a view, so its length is passed on and no terminating null is
             // relied on.
             const std::string_view name = call.text(0);
             return engine.grabSample(QString::fromUtf8(name.data(), int(name.size())));
         })},
        {"videoToggleFullScreen", video([&engine](ScriptCall&) { return engine.toggleFullScreen(); })},
        {"videoStepOneFrame", video([&engine](ScriptCall&) { return engine.stepOneFrame(); })},
        {"videoStepFrames", video([&engine](ScriptCall& call) { return engine.stepFrames(call.get_int(0)); })},
        {"videoGetTime", [this](ScriptCall& call) { call.return_double(last_video_time_); }},
        {"videoSetRate", video([&engine](ScriptCall& call) { return engine.setRate(call.get_double(0)); })},
        {"videoAdjustRate", video([&engine](ScriptCall& call) { return engine.adjustRate(call.get_double(0)); })},
        {"videoSetPositionAbs",
         video([&engine](ScriptCall& call) { return engine.setPositionAbs(call.get_double(0)); })},
        {"videoSetPositionRel",
         video([&engine](ScriptCall& call) { return engine.setPositionRel(call.get_double(0)); })},
        {"dataPause",
         [this](ScriptCall& call) {
             // While this is set, replay_step reads no line, but it still updates the video
             // signals and restarts its timer. The reader keeps its place in the file, so after
             // dataResume the replay goes on with the next unread line.
             data_paused_ = true;
             call.return_int(-1);
         }},
        {"dataResume",
         [this](ScriptCall& call) {
             data_paused_ = false;
             call.return_int(-1);
         }},
    };
    const int result = script_host().runtime().add_definitions(declarations, natives);
    if (result != 0)
        log_error(QString("ZelSimRecIf:: r = %1").arg(result));
    return result;
}

// A compile begins without record: what the previous script's record held is no longer its memory.
void ZelSimRecIf::unbind_columns()
{
    // Without offsets, start_replay counts no bound columns and replay_data_line stores no record
    // values. The signals of the columns still get their values.
    for (Column& column : columns_)
        column.offset.reset();
    data_record_trigger_ = nullptr;
    data_lines_trigger_ = nullptr;
    record_address_ = 0;
}

void ZelSimRecIf::release_script_objects()
{
    unbind_columns();
}

// Builds the record that the hook sees as "this", with one double for each column that has a
// signal. It returns 0 when bound and -1 for a hook of another name; a second "DataRecord" hook or
// a lack of memory is refused through the compiler. The columns must have been read from the data
// file before, since they fix the layout.
int ZelSimRecIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    if (hook_name != record_hook)
        return -1;
    if (data_record_trigger_)
        return compiler->refuse(tr("The script has a \"DataRecord\" hook already"));

    auto type = std::make_unique<ScriptStruct>(record_struct);
    for (const Column& column : columns_) {
        if (column.signal)
            type->add_member(column.name.toStdString(), ScriptType::Double);
    }
    ZelScriptRuntime& runtime = script_host().runtime();
    // At least 8 bytes are reserved, so that even a record without members has an address of its
    // own.
    const std::optional<uint32_t> address =
        runtime.program().reserve_lasting_data(std::max<uint32_t>(type->size(), record_alignment), record_alignment);
    if (!address)
        return compiler->refuse(tr("No room for the record of the data file"));

    record_address_ = *address;
    // This loop must skip the same columns as the one that added the members, or offsets and
    // members would drift apart. With three columns, the second unnamed, the first gets the
    // address itself and the third the address plus 8; replay_data_line turns these back into
    // members 0 and 1.
    uint32_t offset = *address;
    for (Column& column : columns_) {
        if (!column.signal)
            continue;
        column.offset = offset;
        qCDebug(runtime_log, "SIMREC Component address: %s, %u", qUtf8Printable(column.name), offset);
        offset += sizeof(double);
    }
    const ScriptStruct* record = runtime.symbols().insert(std::move(type));
    qCDebug(runtime_log, "SIMREC_STRUCT: size=%u", record->size());
    // Two triggers share the work: this one holds the script's function, the next is queued by
    // deliver_record for each line. The callback of the second empties the record queue and runs
    // the function of the first once per record.
    data_record_trigger_ = &compiler->add_hook(script_trigger_kind::record, record_hook, 0);
    data_lines_trigger_ = &script_host().add_script_trigger(data_lines_kind, "DataRecord lines", 0);
    data_lines_trigger_->set_callback([this](int32_t) { run_data_record_hooks(); });
    return compiler->define_hook_variable("this", *address, ScriptType::Struct, record) ? 0 : -1;
}
