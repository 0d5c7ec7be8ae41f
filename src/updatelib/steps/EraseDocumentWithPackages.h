#pragma once

// The second form of p_erase_document (version 145.3): besides the document
// and every row that refers to it, the received and sent files of the document
// with their import journal rows, and the package files they travelled in,
// unless a file of another document travelled in the same package (then the
// package stays). Uses p_delete_record_cascade of version 130.
void CreateEraseDocumentWithPackages();
