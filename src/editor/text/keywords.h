/*
 * Supplies word lists as compile-time strings in the form that KeywordSet::add_all() splits: words
 * with a blank between them. Neighbouring literals are joined with nothing in between, so each row
 * but the last of a list ends in a blank; without it, double and unsigned in c would become one
 * word. Order and repeats have no effect, since the words end up in a hash set, and several lists
 * can be added to the same set. Their characters also decide what can start or continue a word, so
 * a new entry can change how other text is cut up.
 */
#pragma once

#include <string_view>

/// The keywords of the highlighted languages, separated by blanks.
namespace keywords {

// No word here has a digit or an underscore. With this list alone, int8_t gives the run int, which
// stays plain only because 8 is no separator, so digits must not be added as separators.
constexpr std::string_view c =
    "if else while do for switch case return break continue goto struct union void int long char float double "
    "unsigned short static sizeof volatile register default enum signed extern typedef interrupt";

// Repeats nothing from c, so a set needs both lists: with this one alone, if, return and int stay
// plain.
constexpr std::string_view cpp =
    "class public private new delete bool true false protected virtual operator this inline friend const slots "
    "signals emit connect";

// The leading % and $ belong to the words, so add() marks both as start characters. A run is taken
// whole before it is looked up: $10 is not read as $1 followed by 0, and $11 is not found.
constexpr std::string_view yacc =
    "%token %start %left %right %nonassoc %prec %type %union % $$ $1 $2 $3 $4 $5 $6 $7 $8 $9 $10";

// Adds to c rather than replacing it: for, int and return are there and not here. Words that cpp
// has too, such as class and this, can be added twice, because the set keeps one key for each.
constexpr std::string_view java =
    "boolean byte widefp strictfp new this super throw try catch finally synchronized abstract private final "
    "protected public class transient instanceof throws native extends interface package implements import const";

/// What the event script languages have in common.
constexpr std::string_view event_script =
    "double int string typedef struct for while do if else return const char byte void break switch case default "
    "continue variables on init start startup stop input output group reset key timer message CanMessage "
    "CanIsoMessage trigger";

// Shares no word with event_script and has no control words such as if, so it works as an addition
// to that list. Both stop there and stopped here are needed, since a run matches as a whole and
// not by its beginning.
constexpr std::string_view zel_signal =
    "this signal stopped envvar action extern SerialChar SerialRing SerialCts SerialDsr SerialBreak";

// Has its own control words and types and can stand without event_script, of which it leaves out
// only group, reset and CanIsoMessage. The pairs timer and Timer, envvar and envVar are different
// words in a case-sensitive set; a case-insensitive one folds each pair to a single key.
constexpr std::string_view t_script =
    "CanMessage CanTpMessage __pragma_internal on timer Timer envvar prefilter postfilter semaphore thread variables "
    "init start startup stop stopped key exception message trigger this if else while do for switch case default "
    "return break continue struct typedef enum void int long char byte float double unsigned signed short string "
    "static const extern sizeof true false word dword elCount signal input output action envVar msTimer "
    "ControlItemInfo LinMessage LinSynchError LinWakeup busOff";

// Lookup knows no ranges or patterns, so each key and bit rate has its own entry. KEY_F does not
// match the beginning of KEY_F1, because the run goes on through the digit. Digits only continue a
// word here, so a number such as 500 starts none.
constexpr std::string_view t_script_constants =
    "CANMSG_FLAG_REMOTE CANMSG_FLAG_FILTER CANMSG_FLAG_EXT_ID CANMSG_FLAG_WAKEUP CANMSG_FLAG_NERR CANMSG_FLAG_ERROR "
    "CANMSG_FLAG_TXACK CANMSG_FLAG_TXRQ CANMSG_FLAG_ONE_SHOT CANMSG_FLAG_HW_OVERRUN CANMSG_FLAG_SW_OVERRUN "
    "CANMSG_FLAG_LIN_HEADER CANMSG_FLAG_LIN_CHECKSUM CANMSG_FLAG_FDF CANMSG_FLAG_BRS CANMSG_FLAG_ESI canBITRATE_1M "
    "canBITRATE_500K canBITRATE_250K canBITRATE_125K canBITRATE_100K canBITRATE_83K canBITRATE_62K canBITRATE_50K "
    "canBITRATE_10K LOGGER_STATE_LOGGING LOGGER_STATE_IDLE iso15765_Physical iso15765_Functional ERR_NOT_FOUND M_PI "
    "M_E SEEK_SET SEEK_CUR SEEK_END KEY_SHIFT KEY_CTRL KEY_ALT KEY_RETURN KEY_INS KEY_DEL KEY_HOME KEY_END KEY_PGUP "
    "KEY_PGDOWN KEY_BACKSP KEY_LEFT KEY_RIGHT KEY_F1 KEY_F2 KEY_F3 KEY_F4 KEY_F5 KEY_F6 KEY_F7 KEY_F8 KEY_F9 KEY_F10 "
    "KEY_F11 KEY_F12 KEY_0 KEY_1 KEY_2 KEY_3 KEY_4 KEY_5 KEY_6 KEY_7 KEY_8 KEY_9 KEY_A KEY_B KEY_C KEY_D KEY_E KEY_F "
    "KEY_G KEY_H KEY_I KEY_J KEY_K KEY_L KEY_M KEY_N KEY_O KEY_P KEY_Q KEY_R KEY_S KEY_T KEY_U KEY_V KEY_W KEY_X KEY_Y "
    "KEY_Z";

// A case-sensitive set finds both setTimer and settimer, or getValue and getvalue, only because
// both spellings are listed. The longest entry, signalSetValueDoubleWithTimestamp, has 33
// characters; unless a longer word is added, contains() turns away longer runs without building a
// key.
constexpr std::string_view t_script_functions =
    "canWrite canSendMessage canSetBusParams canSetBitrate canBusOn canBusOff canTpOpen canTpClose canTpTransmit "
    "linSelectScheduleTable fileOpenRead fileOpenReadBinary fileOpenWrite fileOpenWriteBinary fileOpenAppend "
    "fileOpenAppendBinary fileClose fileDelete filePrintf fileReadBlock fileReadLine fileSeek fileWriteBlock "
    "fileWriteLine iniFileReadDouble iniFileReadInt iniFileReadString iniFileWriteDouble iniFileWriteInt "
    "iniFileWriteString loggerStart loggerStop scriptStart scriptStop printf sprintf print write envvarGetValueDouble "
    "envvarGetValueInt envvarGetValueString envvarSetValueDouble envvarSetValueInt envvarSetValueString getValue "
    "getValueData putValue putValueString getvalue putvalue signalSetValueDouble signalSetValueDoubleWithTimestamp "
    "signalSetValueInt signalSetValueIntWithTimestamp timerStart timerCancel timerIsPending setTimer cancelTimer "
    "settimer canceltimer timeGetLocal timeGetLocalString getSimulationTime resetCycleCounter sleep sleep_1ms "
    "triggerSet triggerReset sysBeep sysExitProgram sysGetInterfaceName sysMinimizeProgram sysRestartMeasurement "
    "sysRestoreProgram sysSetWorkspace sysShutdownPC sysStopMeasurement seedkeyComputeKey seedkeyLoadDll rsaCalc "
    "rsaDecrypt rsaEncrypt convertDoubleToIEEE32 convertDoubleToIEEE64 convertIEEE32ToDouble splitHexString2 "
    "splitHexString4 splitIntString abs sign is_negative is_positive ceil floor round sqrt pow exp log log10 sin cos "
    "tan asin acos atan random randomize atoi atod itoa int_to_ascii strlen strcmp strcpy strcat strncpy strncat "
    "memcpy panelItemGetIdByName panelItemGetText panelItemGetValueData panelItemGetValueDouble panelItemGetValueInt "
    "panelItemGetValueString panelItemSetText panelItemSetValueData panelItemSetValueDouble panelItemSetValueInt "
    "panelItemSetValueString";

// The comparison operators from equ to geq and conditions such as errorlevel get the same keyword
// class as the commands. The command interpreter ignores case, but a set finds ECHO through this
// list only if it was built as case-insensitive.
constexpr std::string_view batch =
    "break copy type if not equ neq lss leq gtr geq exist errorlevel defined cmdextversion md mkdir rd rmdir cd chdir "
    "del dir echo erase goto exit setlocal endlocal enableextensions verify other pause popd pushd path shift ren "
    "rename prompt move set subst vol start color assoc ftype call for in do cls";

// Control words such as if and for are not here and stay plain unless another list in the same set
// has them.
constexpr std::string_view shell = "cd pwd mkdir true false type wait";

// print and exec are statements in Python 2 and functions in Python 3; they are matched as
// keywords either way.
constexpr std::string_view python =
    "and del from not while as elif global or with assert else if pass yield break except import print class exec in "
    "raise continue finally is return def for lambda try";

// Registers such as hl and conditions such as nz are not listed. Mnemonics that begin longer ones,
// as ld does ldi and ldir, can come in any order, because the run is cut by its characters first
// and then compared as a whole.
constexpr std::string_view z80 =
    "ld push pop add adc sub sbc and or xor cp inc dec daa cpl neg ccp scp ex exx jp jr djnz call rst ret reti retn "
    "rlca rrca rla rra rlc rrc rl rr sla sra srl rld rrd bit set res nop halt di ei im ldi ldir ldd lddr cpi cpir cpd "
    "cpdr in ini inir ind indr out outi otir outd otdr";

// The names from std_logic on are types and conversion functions, not reserved words. They also
// bring the underscore into this list: with it, end_flag is one run that is not found, whereas
// without it the run would stop after end.
constexpr std::string_view vhdl =
    "abs access after alias all and architecture array assert attribute begin block body buffer bus case component "
    "configuration constant disconnect downto else elsif end entity exit file for function generate generic group "
    "guarded if impure in inertial inout is label library linkage literal loop map mod nand new next nor not null of "
    "on open or others out package port postponed procedure process pure range record register reject rem report "
    "return rol ror select severity shared signal sla sll sra srl subtype then to transport type unaffected units "
    "until use variable wait when while with xnor xor std_logic std_logic_vector bit bit_vector to_bit to_bitvector "
    "to_stdulogic to_stdlogicvector";

// The slash is part of three words, so it can start a run, and begin without it is not matched.
// Comment markers that start with a slash still win, because the tokenizer tries them before
// words.
constexpr std::string_view a2ml =
    "/include /begin /end block char dump enum int long struct taggedstruct taggedunion uchar uint ulong";

// LONG is here and long is in a2ml, so only a case-sensitive set keeps the two apart; /begin and
// /end are also there and not here. Families such as AXIS_PTS_X and AXIS_PTS_Y are written out,
// since AXIS_PTS does not match as a prefix. The longest entry, VAR_SELECTION_CHARACTERISTIC, has
// 28 characters.
constexpr std::string_view asap2 =
    "A2ML A2ML_VERSION ABSOLUT ABSOLUTE ADDRESS_MAPPING ADDR_EPK ADDR_MAPPING ALIGNMENT_BYTE ALIGNMENT_FLOAT32_IEEE "
    "ALIGNMENT_FLOAT64_IEEE ALIGNMENT_INT64 ALIGNMENT_LONG ALIGNMENT_WORD ALTERNATE_CURVES ALTERNATE_WITH_X "
    "ALTERNATE_WITH_Y ANNOTATION ANNOTATION_LABEL ANNOTATION_ORIGIN ANNOTATION_TEXT ARRAY_SIZE ASAP1B_CCP "
    "ASAP1B_GMLAN ASAP2_VERSION ASCII AXIS_DESCR AXIS_PTS AXIS_PTS_4 AXIS_PTS_5 AXIS_PTS_REF AXIS_PTS_X AXIS_PTS_Y "
    "AXIS_PTS_Z AXIS_RESCALE_4 AXIS_RESCALE_5 AXIS_RESCALE_X AXIS_RESCALE_Y AXIS_RESCALE_Z A_INT64 A_UINT64 "
    "BIG_ENDIAN BIT_MASK BIT_OPERATION BYTE BYTE_ORDER CALIBRATION CALIBRATION_ACCESS CALIBRATION_HANDLE "
    "CALIBRATION_HANDLE_TEXT CALIBRATION_METHOD CALIBRATION_VARIABLES CHARACTERISTIC CHECKSUM CODE COEFFS "
    "COEFFS_LINEAR COLUMN_DIR COMPARISON_QUANTITY COMPU_METHOD COMPU_TAB COMPU_TAB_REF COMPU_VTAB COMPU_VTAB_RANGE "
    "COM_AXIS CPU_TYPE CUBE_4 CUBE_5 CUBOID CURVE CURVE_AXIS CURVE_AXIS_REF CUSTOMER CUSTOMER_NO DATA DATA_SIZE "
    "DEFAULT_VALUE DEFAULT_VALUE_NUMERIC DEF_CHARACTERISTIC DEPENDENT_CHARACTERISTIC DEPOSIT DERIVED DIFFERENCE "
    "DIRECT DISCRETE DISPLAY_IDENTIFIER DIST_OP_4 DIST_OP_5 DIST_OP_X DIST_OP_Y DIST_OP_Z DP_BLOB ECU ECU_ADDRESS "
    "ECU_ADDRESS_EXTENSION ECU_CALIBRATION_OFFSET EEPROM EPK EPROM ERROR_MASK EVENT_GROUP EXCLUDE_FROM_FLASH "
    "EXTENDED_LIMITS EXTENDED_SI EXTERN FIX_AXIS FIX_AXIS_PAR FIX_AXIS_PAR_DIST FIX_AXIS_PAR_LIST FIX_NO_AXIS_PTS_4 "
    "FIX_NO_AXIS_PTS_5 FIX_NO_AXIS_PTS_X FIX_NO_AXIS_PTS_Y FIX_NO_AXIS_PTS_Z FLASH FLOAT32_IEEE FLOAT64_IEEE "
    "FNC_VALUES FORM FORMAT FORMULA FORMULA_INV FRAME FRAME_MEASUREMENT FUNCTION FUNCTION_LIST FUNCTION_VERSION GROUP "
    "GUARD_RAILS HEADER IDENTICAL IDENTIFICATION IF_DATA INDEX_DECR INDEX_INCR INTERN IN_MEASUREMENT KP_BLOB LAYOUT "
    "LEFT_SHIFT LINEAR LITTLE_ENDIAN LOC_MEASUREMENT LONG MAP MAP_LIST MATRIX_DIM MAX_GRAD MAX_REFRESH MEASUREMENT "
    "MEMORY_LAYOUT MEMORY_SEGMENT MODULE MOD_COMMON MOD_PAR MONOTONY MON_DECREASE MON_INCREASE MSB_FIRST MSB_LAST "
    "NO_AXIS_PTS_4 NO_AXIS_PTS_5 NO_AXIS_PTS_X NO_AXIS_PTS_Y NO_AXIS_PTS_Z NO_CALIBRATION NO_COMPU_METHOD "
    "NO_INPUT_QUANTITY NO_OF_INTERFACES NO_RESCALE_4 NO_RESCALE_5 NO_RESCALE_X NO_RESCALE_Y NO_RESCALE_Z NUMBER "
    "NUMERIC OFFLINE_CALIBRATION OFFLINE_DATA OFFSET_4 OFFSET_5 OFFSET_X OFFSET_Y OFFSET_Z OUT_MEASUREMENT PBYTE "
    "PHONE_NO PHYS_UNIT PLONG PRG_CODE PRG_DATA PRG_RESERVED PROJECT PROJECT_NO PWORD QP_BLOB RAM RASTER RAT_FUNC "
    "READ_ONLY READ_WRITE RECORD_LAYOUT REF_CHARACTERISTIC REF_GROUP REF_MEASUREMENT REF_MEMORY_SEGMENT REF_UNIT "
    "REGISTER RESERVED RES_AXIS RIGHT_SHIFT RIP_ADDR_4 RIP_ADDR_5 RIP_ADDR_W RIP_ADDR_X RIP_ADDR_Y RIP_ADDR_Z ROM "
    "ROOT ROW_DIR SBYTE SEED_KEY SERAM SHIFT_OP_4 SHIFT_OP_5 SHIFT_OP_X SHIFT_OP_Y SHIFT_OP_Z SIGN_EXTEND "
    "SI_EXPONENTS SLONG SOURCE SRC_ADDR_4 SRC_ADDR_5 SRC_ADDR_X SRC_ADDR_Y SRC_ADDR_Z STATIC_RECORD_LAYOUT "
    "STATUS_STRING_REF STD_AXIS STEP_SIZE STRICT_DECREASE STRICT_INCREASE SUB_FUNCTION SUB_GROUP SUPPLIER SWORD "
    "SYMBOL_LINK SYSTEM_CONSTANT S_REC_LAYOUT TAB_INTP TAB_NOINTP TAB_VERB TP_BLOB UBYTE ULONG UNIT UNIT_CONVERSION "
    "USER USER_RIGHTS UWORD VALUE VAL_BLK VARIABLES VARIANT_CODING VAR_ADDRESS VAR_CHARACTERISTIC VAR_CRITERION "
    "VAR_FORBIDDEN_COMB VAR_MEASUREMENT VAR_NAMING VAR_SELECTION_CHARACTERISTIC VAR_SEPARATOR VERSION VIRTUAL "
    "VIRTUAL_CHARACTERISTIC WORD";

/// Directives, operators, mnemonics and condition codes.
constexpr std::string_view c167 =
    "byte word bit equ bitword far near dbit end endp ends db dw dsb dsw public section code proc global ldat regbank "
    "data hdat pdat dword ddw ds dsdw dbptr dpptr dsptr defr defa defb set lit label name org even extrn assume "
    "nothing group cgroup dgroup regdef comreg sskdef pecdef task intno at common sysstack usrstack glbusrstack "
    "bitaddressable pecaddressable page segment ptr seg sof pag pof bof high low not mod eq ne lt le gt ge ult ule "
    "ugt uge data3 data4 data8 data16 macro endm local rept irp irpc exitm elseif endif add addb addc addcb sub subb "
    "subc subcb mul mulu div divl divlu divu cpl cplb neg negb and andb or orb xor xorb bclr bset bmov bmovn band bor "
    "bxor bcmp bfldh bfldl cmp cmpb cmpd1 cmpd2 cmpi1 cmpi2 prior shl shr rol ror ashr mov movb movbs movbz jmp jmpa "
    "jmpi jmpr jmps jb jbc jnb jnbs call calla calli callr calls pcall trap push pop scxt ret rets retp reti srst "
    "idle pwrdn srvwdt diswdt einit nop atomic extr extp extpr exts extps extsr extpsr cc_uc cc_z cc_nz cc_v cc_nv "
    "cc_n cc_nn cc_c cc_nc cc_eq cc_ne cc_ult cc_ule cc_uge cc_ugt cc_slt cc_sle cc_sge cc_sgt cc_net";

// Numbered registers are listed one by one, which makes the ends of a range exact: r15 is found,
// while r16 is a run of its own and stays plain.
constexpr std::string_view c167_registers =
    "r0 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 r11 r12 r13 r14 r15 rl0 rl1 rl2 rl3 rl4 rl5 rl6 rl7 rh0 rh1 rh2 rh3 rh4 rh5 "
    "rh6 rh7 dpp0 dpp1 dpp2 dpp3 csp cp sp stkov stkun psw mdh mdl mdc zeros ones syscon tfr wdt wdtcon exicon ien "
    "usr0 mulip buscon0 buscon1 buscon2 buscon3 buscon4 addrsel1 addrsel2 addrsel3 addrsel4 pecc0 pecc1 pecc2 pecc3 "
    "pecc4 pecc5 pecc6 pecc7 p0l p0h p1l p1h dp0l dp0h dp1l dp1h p2 p3 p4 p5 p6 p7 p8 dp2 dp3 dp4 dp6 dp7 dp8 odp2 "
    "odp3 odp6 odp7 odp8 t0 t1 t2 t3 t4 t5 t6 t7 t8 t0ic t1ic t2ic t3ic t4ic t5ic t6ic t7ic t8ic t2con t3con t4con "
    "t5con t6con t01con t78con t0rel t1rel t7rel t8rel caprel cric cc0 cc1 cc2 cc3 cc4 cc5 cc6 cc7 cc8 cc9 cc10 cc11 "
    "cc12 cc13 cc14 cc15 cc16 cc17 cc18 cc19 cc20 cc21 cc22 cc23 cc24 cc25 cc26 cc27 cc28 cc29 cc30 cc31 ccm0 ccm1 "
    "ccm2 ccm3 ccm4 ccm5 ccm6 ccm7 adcon addat addat2 adcic adeic s0con s0bg s0tbuf s0rbuf s0tic s0tbic s0ric s0eic "
    "ssccon sscbr ssctb sscrb ssctic sscric ssceic pwmcon0 pwmcon1 pwmic xp0ic xp1ic xp2ic xp3ic";

// Functions such as write, types and control words share one list and so one token class. No entry
// has a digit: with this list alone, timer1 gives the run timer, which stays plain as long as 1 is
// not a separator.
constexpr std::string_view capl =
    "abs atol beep callAllOnEnvVar cancelTimer canOffline canOnline canSetChannelAcc canSetChannelMode "
    "canSetChannelOutput cos elCount enableControl exp fileClose fileGetString fileName filePutString fileReadArray "
    "fileReadFloat fileReadInt fileReadString fileWriteFloat fileWriteInt fileWriteString getBitrate getCardType "
    "getChipType getLocalTime getLocalTimeString getStartdelay getValue getValueSize inport inspect isExtId isStdId "
    "isTimerActive keypressed ltoa mkExtId openFileRead openFileWrite outport output putValue random resetCan "
    "runError seqFileClose seqFileGetBlock seqFileGetLine seqFileGetLineSZ seqFileLoad seqFileRewind setBtr "
    "setLogFileName setOcr setPortBits setPostTrigger setPreTrigger setStartdelay setTimer setWriteDbgLevel sin "
    "snprintf sqrt startLogging stop stopLogging strlen strncat strncmp strncpy swapDWord swapInt swapLong swapWord "
    "sysExit sysMinimize timeDiff timeNow timeNowFloat trigger valOfId write writeToLog on message key preStart start "
    "stopMeasurement errorActive errorPassive warningLimit busOff envVar timer errorFrame if else switch case default "
    "for while do continue break return int word dword char variables msTimer long this double float const byte void "
    "pg";

} // namespace keywords
