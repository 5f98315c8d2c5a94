#pragma once

// The application-wide settings of the editor program, made once before its windows.
void ConfigureApplication();
