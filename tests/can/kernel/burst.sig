// Counts the frames of a burst, and tells on the frame 7FEh how many came and whether the interface saw any lost.

variables {
    int count = 0;
    int lost = 0;
}

on message 100h {
    count++;
    if (this.flags & (CANMSG_FLAG_HW_OVERRUN | CANMSG_FLAG_SW_OVERRUN))
        lost = 1;
}

on message 7FEh {
    if (this.flags & (CANMSG_FLAG_HW_OVERRUN | CANMSG_FLAG_SW_OVERRUN))
        lost = 1;
    printf("burst: %d frames, lost %d\n", count, lost);
    sysExitProgram(0);
}
