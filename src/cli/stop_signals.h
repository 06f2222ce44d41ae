// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT and SIGTERM during a run: the handler only notes the signal, and the
// run stops after the file it is writing (CliHost::ProcessMessages), so that
// no temporary file is left and every file written is whole.
#pragma once

namespace quarnel {

// Catches SIGINT and SIGTERM from now on. A signal that this process was
// started ignoring stays ignored, as the shell that started it asked: a
// background job of a non-interactive shell, or nohup, ignores SIGINT.
void CatchStopSignals();

// The signal caught since, or 0.
int StopSignal();

}  // namespace quarnel
