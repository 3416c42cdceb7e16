#pragma once
// The whole program, from start-up to the closing screen; run it with
// platform::RunProgram on a host.
void MinefieldProgram();
