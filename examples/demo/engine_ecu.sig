// The engine's control unit, as a calibration tool sees it: XCP on CAN, commands on 0x7E0, responses and data on
// 0x7E8. engine.a2l describes its memory. Words and double words travel most significant byte first.
//
// The vehicle calls ecu_start() when the measurement starts and ecu_publish() after every step; it reads
// ecu_idle_speed(), the one parameter that a tool may tune.

variables {
    const XCP_COMMAND_ID = 0x7e0;
    const XCP_RESPONSE_ID = 0x7e8;

    const RAM_START = 0x1000;             // measured values, then the calibration segment
    const RAM_SIZE = 256;
    const IDLE_SPEED_ADDRESS = 0x1080;
    const NAME_ADDRESS = 0x2000;          // where GET_ID leaves the description's name for UPLOAD
    const NAME_LENGTH = 6;

    const MAX_CTO = 8;
    const MAX_DTO = 8;
    const MAX_ENTRY_SIZE = 7;
    const MAX_DAQ = 4;
    const MAX_ODT = 16;
    const MAX_ENTRY = 64;
    const EVENT_10MS = 1;
    const EVENT_100MS = 2;

    // Command codes
    const CONNECT = 0xff;
    const DISCONNECT = 0xfe;
    const GET_STATUS = 0xfd;
    const SYNCH = 0xfc;
    const GET_ID = 0xfa;
    const SET_MTA = 0xf6;
    const UPLOAD = 0xf5;
    const SHORT_UPLOAD = 0xf4;
    const DOWNLOAD = 0xf0;
    const SET_DAQ_PTR = 0xe2;
    const WRITE_DAQ = 0xe1;
    const SET_DAQ_LIST_MODE = 0xe0;
    const GET_DAQ_LIST_MODE = 0xdf;
    const START_STOP_DAQ_LIST = 0xde;
    const START_STOP_SYNCH = 0xdd;
    const GET_DAQ_PROCESSOR_INFO = 0xda;
    const GET_DAQ_RESOLUTION_INFO = 0xd9;
    const FREE_DAQ = 0xd6;
    const ALLOC_DAQ = 0xd5;
    const ALLOC_ODT = 0xd4;
    const ALLOC_ODT_ENTRY = 0xd3;

    // Packet identifiers and error codes
    const RES = 0xff;
    const ERR = 0xfe;
    const ERR_CMD_SYNCH = 0x00;
    const ERR_CMD_UNKNOWN = 0x20;
    const ERR_CMD_SYNTAX = 0x21;
    const ERR_OUT_OF_RANGE = 0x22;
    const ERR_SEQUENCE = 0x29;
    const ERR_MEMORY_OVERFLOW = 0x30;

    const RESOURCE_CAL_PAG = 0x01;
    const RESOURCE_DAQ = 0x04;
    const BYTE_ORDER_MOTOROLA = 0x01;
    const SESSION_DAQ_RUNNING = 0x40;
    const DAQ_CONFIG_DYNAMIC = 0x01;

    byte ram[RAM_SIZE];
    char name[NAME_LENGTH + 1] = "engine";
    int connected;
    int mta;

    byte command[8];
    int command_length;
    byte answer[8];
    int answer_length;

    // Dynamic DAQ: lists own runs of ODTs, ODTs own runs of entries, handed out in the order of allocation.
    int daq_count;
    int odt_count;
    int entry_count;
    int daq_first_odt[MAX_DAQ];
    int daq_odts[MAX_DAQ];
    int daq_mode[MAX_DAQ];
    int daq_event[MAX_DAQ];
    int daq_prescaler[MAX_DAQ];
    int daq_selected[MAX_DAQ];
    int daq_running[MAX_DAQ];
    int odt_first_entry[MAX_ODT];
    int odt_entries[MAX_ODT];
    int entry_address[MAX_ENTRY];
    int entry_size[MAX_ENTRY];
    int pointer_entry;                    // the entry that WRITE_DAQ fills next, or -1
    int pointer_end;                      // the first entry behind the pointer's ODT

    msTimer daq_tick;
    int ticks;
}

// ---- Memory

int ecu_read_byte(int address)
{
    if (address >= RAM_START && address < RAM_START + RAM_SIZE)
        return ram[address - RAM_START];
    if (address >= NAME_ADDRESS && address < NAME_ADDRESS + NAME_LENGTH)
        return name[address - NAME_ADDRESS];
    return 0;
}

int ecu_write_byte(int address, int value)
{
    if (address < RAM_START || address >= RAM_START + RAM_SIZE)
        return 0;
    ram[address - RAM_START] = value & 0xff;
    return 1;
}

void ecu_write_word(int address, int value)
{
    ecu_write_byte(address, value >> 8);
    ecu_write_byte(address + 1, value);
}

int ecu_read_word(int address)
{
    return ecu_read_byte(address) * 256 + ecu_read_byte(address + 1);
}

// ---- Packets

int command_word(int at)
{
    return command[at] * 256 + command[at + 1];
}

int command_dword(int at)
{
    return (command_word(at) << 16) + command_word(at + 2);
}

void begin_answer()
{
    answer[0] = RES;
    answer_length = 1;
}

void put_byte(int value)
{
    if (answer_length < MAX_CTO) {
        answer[answer_length] = value & 0xff;
        answer_length++;
    }
}

void put_word(int value)
{
    put_byte(value >> 8);
    put_byte(value);
}

void send_answer()
{
    message reply;
    int i;

    reply.id = XCP_RESPONSE_ID;
    reply.dlc = answer_length;
    for (i = 0; i < answer_length; i++)
        reply.data[i] = answer[i];
    canSendMessage(reply);
}

void refuse(int code)
{
    answer[0] = ERR;
    answer[1] = code;
    answer_length = 2;
}

// ---- Commands

void connect()
{
    connected = 1;
    begin_answer();
    put_byte(RESOURCE_CAL_PAG + RESOURCE_DAQ);
    put_byte(BYTE_ORDER_MOTOROLA);
    put_byte(MAX_CTO);
    put_word(MAX_DTO);
    put_byte(1);    // protocol layer version
    put_byte(1);    // transport layer version
}

void stop_all_lists()
{
    int daq;

    for (daq = 0; daq < MAX_DAQ; daq++) {
        daq_running[daq] = 0;
        daq_selected[daq] = 0;
    }
}

int any_list_running()
{
    int daq;

    for (daq = 0; daq < daq_count; daq++) {
        if (daq_running[daq])
            return 1;
    }
    return 0;
}

void get_status()
{
    begin_answer();
    if (any_list_running())
        put_byte(SESSION_DAQ_RUNNING);
    else
        put_byte(0);
    put_byte(0);    // no resource is protected
    put_byte(0);
    put_word(0);
}

void get_id()
{
    int length = 0;

    if (command[1] == 1) {
        // The name of the description file, without path and extension, read with UPLOAD.
        length = NAME_LENGTH;
        mta = NAME_ADDRESS;
    }
    begin_answer();
    put_byte(0);
    put_word(0);
    put_word(0);
    put_word(length);
}

void upload(int address, int length)
{
    int i;

    if (length > MAX_CTO - 1) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    begin_answer();
    for (i = 0; i < length; i++)
        put_byte(ecu_read_byte(address + i));
}

void download()
{
    int i;
    int length = command[1];

    if (length > MAX_CTO - 2 || length > command_length - 2) {
        refuse(ERR_CMD_SYNTAX);
        return;
    }
    for (i = 0; i < length; i++) {
        if (!ecu_write_byte(mta + i, command[2 + i])) {
            refuse(ERR_OUT_OF_RANGE);
            return;
        }
    }
    mta = mta + length;
    begin_answer();
}

void free_daq()
{
    daq_count = 0;
    odt_count = 0;
    entry_count = 0;
    pointer_entry = -1;
    stop_all_lists();
    begin_answer();
}

void alloc_daq()
{
    int daq;
    int count = command_word(2);

    if (count > MAX_DAQ) {
        refuse(ERR_MEMORY_OVERFLOW);
        return;
    }
    daq_count = count;
    for (daq = 0; daq < count; daq++) {
        daq_odts[daq] = 0;
        daq_mode[daq] = 0;
        daq_event[daq] = 0;
        daq_prescaler[daq] = 1;
    }
    begin_answer();
}

void alloc_odt()
{
    int daq = command_word(2);
    int count = command[4];
    int odt;

    if (daq >= daq_count) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    if (odt_count + count > MAX_ODT) {
        refuse(ERR_MEMORY_OVERFLOW);
        return;
    }
    daq_first_odt[daq] = odt_count;
    daq_odts[daq] = count;
    for (odt = odt_count; odt < odt_count + count; odt++)
        odt_entries[odt] = 0;
    odt_count = odt_count + count;
    begin_answer();
}

// The ODT's place among all ODTs, or -1 when the list does not have it.
int find_odt(int daq, int odt)
{
    if (daq >= daq_count)
        return -1;
    if (odt >= daq_odts[daq])
        return -1;
    return daq_first_odt[daq] + odt;
}

void alloc_odt_entry()
{
    int odt = find_odt(command_word(2), command[4]);
    int count = command[5];

    if (odt < 0) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    if (entry_count + count > MAX_ENTRY) {
        refuse(ERR_MEMORY_OVERFLOW);
        return;
    }
    odt_first_entry[odt] = entry_count;
    odt_entries[odt] = count;
    entry_count = entry_count + count;
    begin_answer();
}

void set_daq_ptr()
{
    int odt = find_odt(command_word(2), command[4]);

    if (odt < 0) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    if (command[5] >= odt_entries[odt]) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    pointer_entry = odt_first_entry[odt] + command[5];
    pointer_end = odt_first_entry[odt] + odt_entries[odt];
    begin_answer();
}

void write_daq()
{
    int size = command[2];

    if (pointer_entry < 0 || pointer_entry >= pointer_end) {
        refuse(ERR_SEQUENCE);
        return;
    }
    if (size < 1 || size > MAX_ENTRY_SIZE) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    entry_size[pointer_entry] = size;
    entry_address[pointer_entry] = command_dword(4);
    pointer_entry++;
    begin_answer();
}

void set_daq_list_mode()
{
    int daq = command_word(2);

    if (daq >= daq_count) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    daq_mode[daq] = command[1];
    daq_event[daq] = command_word(4);
    daq_prescaler[daq] = command[6];
    if (daq_prescaler[daq] < 1)
        daq_prescaler[daq] = 1;
    begin_answer();
}

void get_daq_list_mode()
{
    int daq = command_word(2);
    int mode;

    if (daq >= daq_count) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    mode = daq_mode[daq];
    if (daq_selected[daq])
        mode = mode | 0x01;
    if (daq_running[daq])
        mode = mode | 0x40;
    begin_answer();
    put_byte(mode);
    put_word(0);
    put_word(daq_event[daq]);
    put_byte(daq_prescaler[daq]);
    put_byte(0);
}

void start_stop_daq_list()
{
    int daq = command_word(2);
    int mode = command[1];

    if (daq >= daq_count || mode > 2) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    if (mode == 2)
        daq_selected[daq] = 1;
    else
        daq_running[daq] = mode;
    begin_answer();
    put_byte(daq_first_odt[daq]);    // identifiers count the ODTs of all lists
}

void start_stop_synch()
{
    int daq;
    int mode = command[1];

    if (mode > 2) {
        refuse(ERR_OUT_OF_RANGE);
        return;
    }
    for (daq = 0; daq < daq_count; daq++) {
        if (mode == 0)
            daq_running[daq] = 0;
        else if (daq_selected[daq])
            daq_running[daq] = mode == 1;
        daq_selected[daq] = 0;
    }
    begin_answer();
}

void get_daq_processor_info()
{
    begin_answer();
    put_byte(DAQ_CONFIG_DYNAMIC);
    put_word(MAX_DAQ);
    put_word(2);    // event channels
    put_byte(0);    // no predefined lists
    put_byte(0);    // absolute ODT numbers, default optimisation
}

void get_daq_resolution_info()
{
    begin_answer();
    put_byte(1);
    put_byte(MAX_ENTRY_SIZE);
    put_byte(1);
    put_byte(MAX_ENTRY_SIZE);
    put_byte(0);    // no time stamps
    put_word(0);
}

// The fixed part that each command with parameters needs.
int command_needs()
{
    switch (command[0]) {
    case GET_ID:
    case UPLOAD:
    case START_STOP_SYNCH:
        return 2;
    case ALLOC_DAQ:
    case GET_DAQ_LIST_MODE:
    case START_STOP_DAQ_LIST:
        return 4;
    case ALLOC_ODT:
        return 5;
    case ALLOC_ODT_ENTRY:
    case SET_DAQ_PTR:
        return 6;
    case SET_MTA:
    case SHORT_UPLOAD:
    case WRITE_DAQ:
    case SET_DAQ_LIST_MODE:
        return 8;
    }
    return 1;
}

void handle_command()
{
    if (command_length < command_needs()) {
        refuse(ERR_CMD_SYNTAX);
        return;
    }
    switch (command[0]) {
    case CONNECT: connect(); break;
    case DISCONNECT: connected = 0; stop_all_lists(); begin_answer(); break;
    case GET_STATUS: get_status(); break;
    case SYNCH: refuse(ERR_CMD_SYNCH); break;
    case GET_ID: get_id(); break;
    case SET_MTA: mta = command_dword(4); begin_answer(); break;
    case UPLOAD: upload(mta, command[1]); if (answer[0] == RES) mta = mta + command[1]; break;
    case SHORT_UPLOAD: upload(command_dword(4), command[1]); break;
    case DOWNLOAD: download(); break;
    case FREE_DAQ: free_daq(); break;
    case ALLOC_DAQ: alloc_daq(); break;
    case ALLOC_ODT: alloc_odt(); break;
    case ALLOC_ODT_ENTRY: alloc_odt_entry(); break;
    case SET_DAQ_PTR: set_daq_ptr(); break;
    case WRITE_DAQ: write_daq(); break;
    case SET_DAQ_LIST_MODE: set_daq_list_mode(); break;
    case GET_DAQ_LIST_MODE: get_daq_list_mode(); break;
    case START_STOP_DAQ_LIST: start_stop_daq_list(); break;
    case START_STOP_SYNCH: start_stop_synch(); break;
    case GET_DAQ_PROCESSOR_INFO: get_daq_processor_info(); break;
    case GET_DAQ_RESOLUTION_INFO: get_daq_resolution_info(); break;
    default: refuse(ERR_CMD_UNKNOWN); break;
    }
}

on message 0x7e0 {
    int i;

    if (this.flags & CANMSG_FLAG_TXACK)
        return;
    command_length = this.dlc;
    if (command_length > 8)
        command_length = 8;
    if (command_length == 0)
        return;
    for (i = 0; i < 8; i++)
        command[i] = this.data[i];
    // Without a session the unit stays silent, as it would on a bus that others share.
    if (!connected && command[0] != CONNECT)
        return;
    handle_command();
    send_answer();
}

// ---- Data acquisition

// One DTO for each ODT of the list: its identifier, then the bytes of its entries as they are now.
void send_list(int daq)
{
    message dto;
    int odt;
    int entry;
    int last;
    int i;

    dto.id = XCP_RESPONSE_ID;
    for (odt = daq_first_odt[daq]; odt < daq_first_odt[daq] + daq_odts[daq]; odt++) {
        dto.data[0] = odt;
        dto.dlc = 1;
        last = odt_first_entry[odt] + odt_entries[odt];
        for (entry = odt_first_entry[odt]; entry < last; entry++) {
            for (i = 0; i < entry_size[entry]; i++) {
                if (dto.dlc < MAX_DTO) {
                    dto.data[dto.dlc] = ecu_read_byte(entry_address[entry] + i);
                    dto.dlc++;
                }
            }
        }
        canSendMessage(dto);
    }
}

// The lists of an event channel, each on every prescaler-th occurrence.
void trigger_event(int event, int occurrence)
{
    int daq;

    for (daq = 0; daq < daq_count; daq++) {
        if (daq_running[daq] && daq_event[daq] == event) {
            if (occurrence % daq_prescaler[daq] == 0)
                send_list(daq);
        }
    }
}

on timer daq_tick {
    setTimer(daq_tick, 10);
    ticks++;
    if (!connected)
        return;
    trigger_event(EVENT_10MS, ticks);
    if (ticks % 10 == 0)
        trigger_event(EVENT_100MS, ticks / 10);
}

// ---- What the vehicle sees

void ecu_start()
{
    pointer_entry = -1;
    ecu_write_word(IDLE_SPEED_ADDRESS, 800);
    setTimer(daq_tick, 10);
}

int ecu_idle_speed()
{
    return ecu_read_word(IDLE_SPEED_ADDRESS);
}

void ecu_publish(double rpm, double speed, double throttle, int gear, double coolant)
{
    ecu_write_word(RAM_START, (int)(rpm * 4));
    ecu_write_word(RAM_START + 2, (int)(speed * 100));
    ecu_write_byte(RAM_START + 4, (int)(throttle * 2));
    ecu_write_byte(RAM_START + 5, gear);
    ecu_write_byte(RAM_START + 6, (int)(coolant + 40));
}
