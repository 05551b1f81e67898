#pragma once

// What the program installs of the chat layer at start-up, before the
// launch registers the message types: the layer's classes in the class
// catalogue and the one-to-one chat screen behind the shell's ChatScreens.
class ChatLayer {
public:
    ChatLayer() = delete;
    static void install();
};
