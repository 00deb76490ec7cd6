envvar { int level; double ratio; string note[16]; }
variables { message Driver frame; CanMessage raw; msTimer tick; }

signal [0, 100] (discrete) "plain";
input [0, 10] (20 ms, continuous, polling) "measured" { }
on signal "demand" { }

on message Driver { frame.Pedal = this.Pedal + 1; frame.byte(0) = 1; output(frame); }
on message 18fef1fehx { printf("%d %s\n", this.id, "text"); }
on CanMessage * { raw = this; }
on message errorframe { }
on timer tick { setTimer(tick, 10); }
on envvar level { }
on key ctrl + F2 { }
on key 'A' { }
on action "go" { }
on busOff { }
