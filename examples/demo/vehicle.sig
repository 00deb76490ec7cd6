// A small vehicle. It speeds up and brakes by itself until the message Driver takes the pedal over. Its engine
// control unit answers a calibration tool, which may tune the idle speed.

#include "engine_ecu.sig"

variables {
    const STEP_MS = 20;
    const CYCLE_MS = 16000;
    const TOP_GEAR = 5;

    msTimer step;
    msTimer slow;

    int manual = 0;
    double pedal = 0;       // %
    double throttle = 0;    // %
    double speed = 0;       // km/h
    double coolant = 20;    // degrees Celsius
    int gear = 1;
}

double wanted_throttle()
{
    int phase;

    if (manual)
        return pedal;
    phase = getSimulationTime() % CYCLE_MS;
    if (phase < 8000)
        return 90;
    if (phase < 11000)
        return 35;
    return 0;
}

double engine_rpm()
{
    return ecu_idle_speed() + speed * 150 / gear;
}

void drive()
{
    double acceleration;    // km/h a second

    throttle = throttle + (wanted_throttle() - throttle) * 0.1;
    acceleration = throttle * 0.26 - speed * speed * 0.0007;
    if (throttle < 2)
        acceleration = acceleration - 25;
    speed = speed + acceleration * STEP_MS / 1000;
    if (speed < 0)
        speed = 0;

    if (engine_rpm() > 5600 && gear < TOP_GEAR)
        gear++;
    else if (engine_rpm() < 2400 && gear > 1)
        gear--;
}

on start {
    printf("Check \"Drive myself\" in the panel to take the pedal.\n");
    setTimer(step, STEP_MS);
    setTimer(slow, 1);
    ecu_start();
}

on timer step {
    message Engine engine;
    message Chassis chassis;

    setTimer(step, STEP_MS);
    drive();

    engine.Rpm.Phys = engine_rpm();
    engine.Throttle.Phys = throttle;
    engine.Gear = gear;
    canSendMessage(engine);

    chassis.Speed.Phys = speed;
    chassis.Braking = throttle < 2;
    canSendMessage(chassis);

    ecu_publish(engine_rpm(), speed, throttle, gear, coolant);
}

on timer slow {
    message Coolant report;

    setTimer(slow, 500);
    coolant = coolant + (85 + throttle * 0.15 - coolant) * 0.04;
    report.Temperature.Phys = coolant;
    canSendMessage(report);
}

on message Driver {
    manual = this.Manual;
    pedal = this.Pedal.Phys;
}
