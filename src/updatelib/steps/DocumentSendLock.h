#pragma once

// The lock kind of the background sending of one document (version 144),
// "ONL_SEND_DOC", with its two relations: editing a document (DOC_EDIT) and a
// second background sending are refused while a document is being sent in the
// background. Nothing is added when the kind is there already.
void AddDocumentSendLock();
