#pragma once

// Whether a document's format (its order descriptor) may still be used, and
// the conversion of a document being edited to the active format of its
// order type when the user agrees.
class TOrderFormatCheck
{
public:
    // True when the format may be used. Orders, templates and transit
    // documents only are examined, and nothing while the automatic export and
    // import runs. An inactive format: a document in EDIT is converted when the
    // user agrees (asked whether to continue when askAboutContinuation); any
    // other document, or one whose order type has no active format, gets the
    // information box and False.
    static bool UpdateOrderTemplate(int DocId, bool AskAboutContinuation);
    // Completes the body of a document converted to the new format: the
    // payment flag of the formats 114 to 116, the free text as an OTHR
    // parameter for the formats 422 to 424.
    static void SetDefaultRequisition(int DocId, int OldOrderDescId, int NewOrderDescId);
};
