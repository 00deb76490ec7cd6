// Tells what another node sends, one line a frame but for the numbered frames 200h, which it counts. Answers the frame
// 7FFh with one frame of each kind and a thousand numbered ones.

variables {
    CanMessage frame;
    int numbered = 0;
}

void send(int id, int flags, int length)
{
    int i;

    frame.id = id;
    frame.flags = flags;
    frame.dlc = length;
    for (i = 0; i < length; i++)
        frame.data[i] = i * 17 + 1;
    if (canSendMessage(frame) != 0)
        printf("sending %x failed\n", id);
}

on message 7FFh {
    int n;

    send(0x123, 0, 8);
    send(0x1abcdef, CANMSG_FLAG_EXT_ID, 3);
    send(0x456, CANMSG_FLAG_REMOTE, 2);
    send(0x1fffffff, CANMSG_FLAG_EXT_ID | CANMSG_FLAG_REMOTE, 0);
    send(0x7ab, CANMSG_FLAG_FDF | CANMSG_FLAG_BRS, 64);
    send(0x10000, CANMSG_FLAG_EXT_ID | CANMSG_FLAG_FDF, 12);
    frame.id = 0x300;
    frame.flags = 0;
    frame.dlc = 2;
    for (n = 0; n < 1000; n++) {
        frame.data[0] = n >> 8;
        frame.data[1] = n;
        if (canSendMessage(frame) != 0)
            printf("sending %d failed\n", n);
    }
    printf("answered after %d numbered frames\n", numbered);
}

on message 7FEh {
    sysExitProgram(0);
}

on message * {
    int i;

    if (this.flags & CANMSG_FLAG_TXACK)
        return;
    if (this.id == 0x200) {
        numbered++;
        return;
    }
    printf("received %x", this.id);
    if (this.flags & CANMSG_FLAG_EXT_ID)
        printf(" extended");
    if (this.flags & CANMSG_FLAG_REMOTE)
        printf(" remote");
    if (this.flags & CANMSG_FLAG_FDF)
        printf(" fd");
    if (this.flags & CANMSG_FLAG_BRS)
        printf(" brs");
    printf(" [%d]", this.dlc);
    if (!(this.flags & CANMSG_FLAG_REMOTE))
        for (i = 0; i < this.dlc; i++)
            printf(" %02x", this.data[i]);
    printf("\n");
}
