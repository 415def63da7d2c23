#pragma once

struct xcb_connection_t;

namespace platform {

// Whether the program has a display to show its windows on, asked before QApplication exists,
// from the environment and the program's arguments. Not found when it would start on X (the
// default platform, or xcb asked for by name) with no display named, or no X server answering
// at the one named: Qt would abort there with advice to reinstall the program.
//
// On X it connects to see, and keeps that connection until release(), for after the
// application has made its own: an X server that loses its last client resets itself, and a
// client that connects meanwhile waits for the reset (150 ms on a bare Xvfb here) or is
// turned away.
class DisplayCheck {
public:
    DisplayCheck(int argc, char** argv);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    bool found() const { return m_found; }
    void release();

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_found = false;
};

} // namespace platform
