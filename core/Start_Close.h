#pragma once
// Process start and program end.

// Format settings, version, per-user folders and colour table.
bool Programm_Start();
// Deletes the per-user TEMP folder with everything written during the run.
void Programm_Ende();

// True when a debugger is attached or MEROVIN_DEVELOPMENT=1 is set.
bool Laeuft_Im_Debugger();
