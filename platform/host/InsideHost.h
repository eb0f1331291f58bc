#pragma once
// A program that runs inside another program's process (the VST edition in
// a host) takes its sound and MIDI from the host. While this is set the
// platform layer opens no sound device and no JACK client of its own: no
// JACK probe, no JACK driver, no JACK MIDI, no SDL audio; MIDI ports go over
// the ALSA sequencer only, and there are none where it is not usable. Its
// message boxes never wait: see plat::ShowMessageBox.
#include <string>

namespace plat {

void SetInsideHost(bool inside);
bool IsInsideHost();

// The program that shows a message box inside a host, in a process of its
// own (arguments: caption, text, icon); none: the text goes to stderr only.
void SetHostBoxProgram(const std::string& path);
std::string HostBoxProgram();

// The standalone tracker's shell marks its process. Another copy of the
// shell must not start there (the edition loaded into the tracker as a
// synth): both would take SDL's one event queue and drive its video from
// two threads. The mark is kept by SDL, which every copy of this code in
// the process shares.
void MarkShellProcess();
bool IsShellProcess();

// What the refused openings report.
extern const char* const kInsideHostMessage;  // "no sound device of our own inside a host"

}  // namespace plat
