#pragma once

// Fills the unloader registry's rows of the owner-list orders with their
// converters: "TORDER62v1Unloader", "TORDER62v2Unloader",
// "TORDER62v3Unloader" and "TOrder63Unloader". Runs before the registry is
// made (RegisterUnloaders); later it raises, as every filling does.
void InstallOwnerListUnloaders();
