#pragma once

// Empties the certificate cache (every row is fetched again from the
// depository) and, while the key id is shorter than 32 characters, gives it 32
// characters and keys the table by key id and owner again.
void ClearAndRekeyCertificates();
