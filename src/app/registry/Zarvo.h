#pragma once

// The start-up registrar: makes sure the emoticon service and the IM manager
// exist, then enters in the message-type registry the cell class (by name)
// and the list text of every message type. Run once at launch, on the main
// thread, before any screen exists.
class Zarvo {
public:
    static Zarvo& shareInstance();
    void initConfiguration();

private:
    Zarvo() = default;
};
