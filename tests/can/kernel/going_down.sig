// Tells what it sees while its device goes down and comes up again, and what sending does meanwhile.

variables {
    CanMessage frame;
}

on busOff {
    frame.id = 0x200;
    frame.dlc = 1;
    printf("bus off, sending gives %d\n", canSendMessage(frame));
}

on message 100h {
    printf("received %x\n", this.id);
}

on message 7FEh {
    frame.id = 0x201;
    frame.dlc = 1;
    printf("up again, sending gives %d\n", canSendMessage(frame));
    sysExitProgram(0);
}
