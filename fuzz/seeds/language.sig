variables {
    const SIZE = (1 << 2) + 7 % 4 - -1 * 6 / 3, MASK = ~0xf0 & 255 | 1 ^ 2;
    const double HALF = 0.5e0;
    enum Mode { idle, busy = 4 };
    typedef struct { int x; double y; byte raw[4]; } Point;
    struct Label { char text[8]; int code; };

    Point origin = {x = 1, raw = {1, 2}};
    struct Label labels[2] = {{"a", 1}, {"b", 2},};
    int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
    char name[] = "x\n\x41";
    enum Mode mode = busy;
}

int sum(int values[], int& count);

int sum(int values[], int& count)
{
    int i, total = 0;
    for (i = 0; i < elCount(values); i++) {
        if (values[i] == 'a' || !count && i != 2)
            continue;
        else
            total += values[i] >> 1;
    }
    return total;
}

void step(double by)
{
    /* Every kind of statement. */
    do {
        origin.y *= (double)grid[1][--mode] / by;
    } while (origin.y <= HALF);
    while (mode >= 0)
        break;
    switch (labels[1].code) {
    case SIZE: origin.raw[1] |= sizeof(Point); break;
    default: return;
    }
}

on start
{
    int numbers[SIZE];
    int count;
    step((int)-HALF + sum(numbers, count)); // a call in a call
}
