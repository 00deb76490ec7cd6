#pragma once

inline constexpr char engine_dbc[] = R"(VERSION ""
BU_: Ecu
BO_ 291 Engine: 8 Ecu
 SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] "rpm" Ecu
 SG_ Temperature : 23|12@0- (0.5,-10) [0|0] "C" Ecu
 SG_ Distance : 32|32@1+ (1,0) [0|0] "m" Ecu
BO_ 2452903544 Wide: 64 Ecu
 SG_ Speed : 496|16@1+ (0.1,0) [0|6553.5] "rpm" Ecu
 SG_ Temperature : 23|12@0- (0.5,-10) [0|0] "C" Ecu
EV_ Ambient: 1 [0|100] "C" 21.5 1 DUMMY_NODE_VECTOR0 Ecu;
)";
