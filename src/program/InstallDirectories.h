#pragma once

// The main window's directory commands open the directory windows, and its
// participant editing goes to the participant item editor.
void InstallDirectories();
