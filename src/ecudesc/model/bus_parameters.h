#pragma once

// The entries of `PhCluster::properties` and `PhController::properties`, the same for every file format, in the order
// in which they stand there. A parameter that the file does not give has no entry. Numbers keep the file's units.

/// A boolean is the integer 0 or 1; a duration is a real in seconds.
enum class PhParameterType { integer, real, boolean, duration };

struct PhBusParameter {
    const char* key;
    PhParameterType type = PhParameterType::integer;
};

/// The list of a cluster that has none of those below. It is named after the protocol as the file spells it.
namespace ph_protocol_list {
inline constexpr PhBusParameter protocol_version{"protocol_version"};
} // namespace ph_protocol_list

/// Only AUTOSAR has the keys from WAKEUP_RX_IDLE on, and only FIBEX has MACRO_INITIAL_OFFSET.
namespace ph_flexray_cluster {
inline constexpr const char* list_name = "flexray";
inline constexpr PhBusParameter cold_start_attempts{"COLD_START_ATTEMPTS"};
inline constexpr PhBusParameter action_point_offset{"ACTION_POINT_OFFSET"};
inline constexpr PhBusParameter dynamic_slot_idle_phase{"DYNAMIC_SLOT_IDLE_PHASE"};
inline constexpr PhBusParameter minislot{"MINISLOT"};
inline constexpr PhBusParameter minislot_action_point_offset{"MINISLOT_ACTION_POINT_OFFSET"};
inline constexpr PhBusParameter n_i_t{"N_I_T"};
inline constexpr PhBusParameter sample_clock_period{"SAMPLE_CLOCK_PERIOD", PhParameterType::real};
inline constexpr PhBusParameter static_slot{"STATIC_SLOT"};
inline constexpr PhBusParameter symbol_window{"SYMBOL_WINDOW"};
inline constexpr PhBusParameter t_s_s_transmitter{"T_S_S_TRANSMITTER"};
inline constexpr PhBusParameter wake_up_symbol_rx_idle{"WAKE_UP_SYMBOL_RX_IDLE"};
inline constexpr PhBusParameter wake_up_symbol_rx_low{"WAKE_UP_SYMBOL_RX_LOW"};
inline constexpr PhBusParameter wake_up_symbol_rx_window{"WAKE_UP_SYMBOL_RX_WINDOW"};
inline constexpr PhBusParameter wake_up_symbol_tx_idle{"WAKE_UP_SYMBOL_TX_IDLE"};
inline constexpr PhBusParameter wake_up_symbol_tx_low{"WAKE_UP_SYMBOL_TX_LOW"};
inline constexpr PhBusParameter listen_noise{"LISTEN_NOISE"};
inline constexpr PhBusParameter macro_per_cycle{"MACRO_PER_CYCLE"};
inline constexpr PhBusParameter macrotick{"MACROTICK", PhParameterType::real};
inline constexpr PhBusParameter max_initialization_error{"MAX_INITIALIZATION_ERROR", PhParameterType::real};
inline constexpr PhBusParameter max_without_clock_correction_fatal{"MAX_WITHOUT_CLOCK_CORRECTION_FATAL"};
inline constexpr PhBusParameter max_without_clock_correction_passive{"MAX_WITHOUT_CLOCK_CORRECTION_PASSIVE"};
inline constexpr PhBusParameter network_management_vector_length{"NETWORK_MANAGEMENT_VECTOR_LENGTH"};
inline constexpr PhBusParameter number_of_minislots{"NUMBER_OF_MINISLOTS"};
inline constexpr PhBusParameter number_of_static_slots{"NUMBER_OF_STATIC_SLOTS"};
inline constexpr PhBusParameter offset_correction_start{"OFFSET_CORRECTION_START"};
inline constexpr PhBusParameter payload_length_static{"PAYLOAD_LENGTH_STATIC"};
inline constexpr PhBusParameter sync_node_max{"SYNC_NODE_MAX"};
inline constexpr PhBusParameter macro_initial_offset{"MACRO_INITIAL_OFFSET"};
inline constexpr PhBusParameter cas_rx_low_max{"CAS_RX_LOW_MAX"};
inline constexpr PhBusParameter cas_rx_low_min{"CAS_RX_LOW_MIN"};
inline constexpr PhBusParameter bit{"BIT", PhParameterType::real};
inline constexpr PhBusParameter cycle{"CYCLE"};
inline constexpr PhBusParameter cluster_drift_damping{"CLUSTER_DRIFT_DAMPING"};
inline constexpr PhBusParameter wakeup_rx_idle{"WAKEUP_RX_IDLE"};
inline constexpr PhBusParameter wakeup_rx_low{"WAKEUP_RX_LOW"};
inline constexpr PhBusParameter wakeup_rx_window{"WAKEUP_RX_WINDOW"};
inline constexpr PhBusParameter wakeup_tx_idle{"WAKEUP_TX_IDLE"};
inline constexpr PhBusParameter wakeup_tx_active{"WAKEUP_TX_ACTIVE"};
inline constexpr PhBusParameter sync_frame_id_count_max{"SYNC_FRAME_ID_COUNT_MAX"};
} // namespace ph_flexray_cluster

/// STATUP_SYNC is the key slot for startup and sync frames. Only AUTOSAR has KEY_SLOT_ID and STARTUP_NODE.
namespace ph_flexray_controller {
inline constexpr const char* list_name = "flexray";
inline constexpr PhBusParameter startup_sync{"STATUP_SYNC"};
inline constexpr PhBusParameter key_slot_id{"KEY_SLOT_ID"};
inline constexpr PhBusParameter startup_node{"STARTUP_NODE", PhParameterType::boolean};
inline constexpr PhBusParameter max_dynamic_payload_length{"MAX_DYNAMIC_PAYLOAD_LENGTH"};
inline constexpr PhBusParameter cluster_drift_damping{"CLUSTER_DRIFT_DAMPING"};
inline constexpr PhBusParameter decoding_correction{"DECODING_CORRECTION"};
inline constexpr PhBusParameter listen_timeout{"LISTEN_TIMEOUT"};
inline constexpr PhBusParameter max_drift{"MAX_DRIFT"};
inline constexpr PhBusParameter extern_offset_correction{"EXTERN_OFFSET_CORRECTION"};
inline constexpr PhBusParameter extern_rate_correction{"EXTERN_RATE_CORRECTION"};
inline constexpr PhBusParameter latest_tx{"LATEST_TX"};
inline constexpr PhBusParameter micro_per_cycle{"MICRO_PER_CYCLE"};
inline constexpr PhBusParameter offset_correction_out{"OFFSET_CORRECTION_OUT"};
inline constexpr PhBusParameter rate_correction_out{"RATE_CORRECTION_OUT"};
inline constexpr PhBusParameter samples_per_microtick{"SAMPLES_PER_MICROTICK"};
inline constexpr PhBusParameter delay_compensation_a{"DELAY_COMPENSATION_A"};
inline constexpr PhBusParameter delay_compensation_b{"DELAY_COMPENSATION_B"};
inline constexpr PhBusParameter wake_up_pattern{"WAKE_UP_PATTERN"};
inline constexpr PhBusParameter allow_halt_due_to_clock{"ALLOW_HALT_DUE_TO_CLOCK", PhParameterType::boolean};
inline constexpr PhBusParameter allow_passive_to_active{"ALLOW_PASSIVE_TO_ACTIVE"};
inline constexpr PhBusParameter accepted_startup_range{"ACCEPTED_STARTUP_RANGE"};
inline constexpr PhBusParameter macro_initial_offset_a{"MACRO_INITIAL_OFFSET_A"};
inline constexpr PhBusParameter macro_initial_offset_b{"MACRO_INITIAL_OFFSET_B"};
inline constexpr PhBusParameter micro_initial_offset_a{"MICRO_INITIAL_OFFSET_A"};
inline constexpr PhBusParameter micro_initial_offset_b{"MICRO_INITIAL_OFFSET_B"};
inline constexpr PhBusParameter single_slot_enabled{"SINGLE_SLOT_ENABLED", PhParameterType::boolean};
inline constexpr PhBusParameter microtick{"MICROTICK", PhParameterType::real};
} // namespace ph_flexray_controller

/// A FIBEX controller that is a LIN master.
namespace ph_lin_master {
inline constexpr const char* list_name = "lin_master";
inline constexpr PhBusParameter is_master_ecu{"lin_is_master_ecu", PhParameterType::boolean};
inline constexpr PhBusParameter time_base{"lin_time_base", PhParameterType::duration};
inline constexpr PhBusParameter jitter{"lin_jitter", PhParameterType::duration};
} // namespace ph_lin_master

/// AUTOSAR only; a FIBEX cluster has its bit rate in `PhCluster::speed`.
namespace ph_can_cluster {
inline constexpr const char* list_name = "can";
inline constexpr PhBusParameter speed{"SPEED"};
} // namespace ph_can_cluster

/// AUTOSAR only.
namespace ph_can_controller {
inline constexpr const char* list_name = "can";
inline constexpr PhBusParameter wake_up_by_controller_supported{"WAKE_UP_BY_CONTROLLER_SUPPORTED",
                                                                PhParameterType::boolean};
inline constexpr PhBusParameter max_number_of_time_quanta_per_bit{"MAX_NUMBER_OF_TIME_QUANTA_PER_BIT",
                                                                  PhParameterType::real};
inline constexpr PhBusParameter max_sample_point{"MAX_SAMPLE_POINT", PhParameterType::real};
inline constexpr PhBusParameter max_sync_jump_width{"MAX_SYNC_JUMP_WIDTH", PhParameterType::real};
inline constexpr PhBusParameter min_number_of_time_quanta_per_bit{"MIN_NUMBER_OF_TIME_QUANTA_PER_BIT"};
inline constexpr PhBusParameter min_sample_point{"MIN_SAMPLE_POINT", PhParameterType::real};
inline constexpr PhBusParameter min_sync_jump_width{"MIN_SYNC_JUMP_WIDTH", PhParameterType::real};
} // namespace ph_can_controller
