#include "flexray/parameter_list.h"

#include "config/config_group.h"

double FrParameter::number() const
{
    switch (kind) {
    case Kind::boolean: return bool_value ? 1 : 0;
    case Kind::real: return double_value;
    case Kind::integer: break;
    }
    return int_value;
}

const FrParameter* FrParameterList::find(std::string_view name) const
{
    for (const FrParameter& parameter : parameters_) {
        if (parameter.name == QLatin1String(name.data(), int(name.size())))
            return &parameter;
    }
    return nullptr;
}

FrParameter* FrParameterList::find(std::string_view name)
{
    return const_cast<FrParameter*>(std::as_const(*this).find(name));
}

void FrParameterList::write_configuration(PnxConfigGroup& group) const
{
    for (const FrParameter& parameter : parameters_) {
        const QByteArray key = parameter.name.toLatin1();
        switch (parameter.kind) {
        case FrParameter::Kind::integer: group.write_int(key.constData(), parameter.int_value); break;
        case FrParameter::Kind::boolean: group.write_bool(key.constData(), parameter.bool_value); break;
        case FrParameter::Kind::real: group.write_exact_double(key.constData(), parameter.double_value); break;
        }
    }
}

void FrParameterList::read_configuration(const PnxConfigGroup& group)
{
    for (FrParameter& parameter : parameters_) {
        const QByteArray key = parameter.name.toLatin1();
        switch (parameter.kind) {
        case FrParameter::Kind::integer:
            parameter.int_value = group.read_int(key.constData(), parameter.int_value);
            break;
        case FrParameter::Kind::boolean:
            parameter.bool_value = group.read_bool(key.constData(), parameter.bool_value);
            break;
        case FrParameter::Kind::real:
            parameter.double_value = group.read_double(key.constData(), parameter.double_value);
            break;
        }
    }
}

namespace {

FrParameter integer(const char* name, int value)
{
    return {.name = name, .kind = FrParameter::Kind::integer, .int_value = value};
}

FrParameter real(const char* name, double value)
{
    return {.name = name, .kind = FrParameter::Kind::real, .double_value = value};
}

FrParameter boolean(const char* name, bool value)
{
    return {.name = name, .kind = FrParameter::Kind::boolean, .bool_value = value};
}

FrParameterList list_of(std::initializer_list<FrParameter> parameters)
{
    FrParameterList list;
    for (const FrParameter& parameter : parameters)
        list.add(parameter);
    return list;
}

} // namespace

FrParameterList default_cluster_parameters()
{
    return list_of({
        integer("COLD_START_ATTEMPTS", 31),
        integer("ACTION_POINT_OFFSET", 3),
        integer("DYNAMIC_SLOT_IDLE_PHASE", 1),
        integer("MINISLOT", 7),
        integer("MINISLOT_ACTION_POINT_OFFSET", 3),
        integer("N_I_T", 105),
        real("SAMPLE_CLOCK_PERIOD", 0.025),
        integer("STATIC_SLOT", 34),
        integer("SYMBOL_WINDOW", 0),
        integer("T_S_S_TRANSMITTER", 15),
        integer("WAKE_UP_SYMBOL_RX_IDLE", 59),
        integer("WAKE_UP_SYMBOL_RX_LOW", 44),
        integer("WAKE_UP_SYMBOL_RX_WINDOW", 301),
        integer("WAKE_UP_SYMBOL_TX_IDLE", 180),
        integer("WAKE_UP_SYMBOL_TX_LOW", 60),
        integer("LISTEN_NOISE", 2),
        integer("MACRO_PER_CYCLE", 5000),
        real("MACROTICK", 1.0),
        real("MAX_INITIALIZATION_ERROR", 3.024),
        integer("MAX_WITHOUT_CLOCK_CORRECTION_FATAL", 1),
        integer("MAX_WITHOUT_CLOCK_CORRECTION_PASSIVE", 1),
        integer("NETWORK_MANAGEMENT_VECTOR_LENGTH", 0),
        integer("NUMBER_OF_MINISLOTS", 267),
        integer("NUMBER_OF_STATIC_SLOTS", 89),
        integer("OFFSET_CORRECTION_START", 4956),
        integer("PAYLOAD_LENGTH_STATIC", 8),
        integer("SYNC_NODE_MAX", 9),
        integer("MACRO_INITIAL_OFFSET", 5),
        integer("CAS_RX_LOW_MAX", 91),
        integer("CAS_RX_LOW_MIN", 29),
        real("BIT", 0.1),
        integer("CYCLE", 5000),
        integer("CLUSTER_DRIFT_DAMPING", 2),
    });
}

FrParameterList default_controller_parameters()
{
    return list_of({
        integer("STATUP_SYNC", -1),
        integer("MAX_DYNAMIC_PAYLOAD_LENGTH", 16),
        integer("DECODING_CORRECTION", 4),
        integer("LISTEN_TIMEOUT", 400162),
        integer("MAX_DRIFT", 81),
        integer("EXTERN_OFFSET_CORRECTION", 0),
        integer("EXTERN_RATE_CORRECTION", 0),
        integer("LATEST_TX", 247),
        integer("MICRO_PER_CYCLE", 200000),
        integer("OFFSET_CORRECTION_OUT", 149),
        integer("RATE_CORRECTION_OUT", 81),
        integer("SAMPLES_PER_MICROTICK", 2),
        integer("DELAY_COMPENSATION_A", 1),
        integer("DELAY_COMPENSATION_B", 1),
        integer("WAKE_UP_PATTERN", 63),
        boolean("ALLOW_HALT_DUE_TO_CLOCK", true),
        integer("ALLOW_PASSIVE_TO_ACTIVE", 0),
        integer("ACCEPTED_STARTUP_RANGE", 242),
        integer("MACRO_INITIAL_OFFSET_A", 3),
        integer("MACRO_INITIAL_OFFSET_B", 3),
        integer("MICRO_INITIAL_OFFSET_A", 6),
        integer("MICRO_INITIAL_OFFSET_B", 6),
        boolean("SINGLE_SLOT_ENABLED", false),
        real("MICROTICK", 0.025),
    });
}
