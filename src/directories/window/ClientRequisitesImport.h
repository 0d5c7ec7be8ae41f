#pragma once

// The import of the clients' requisites from the investors' file of the
// owner-list editor program. The file is a client dataset that only the
// client-dataset library can read, and this platform has no such library:
// the import says so and imports nothing.

// True when a client was added or replaced.
bool ImportClientRequisites();
// Whether the last import added or replaced a client.
bool ClientRequisitesImported();
