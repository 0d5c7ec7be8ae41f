#pragma once

// The stored source XML of a meeting instruction (CA041, CA042, CA043) made
// again from its tables after its pages have written them: what is signed and
// sent is what the user saved. An existing file related as "SRC_XML" takes the
// new body (packed as it was, its name kept); without one a file "DOC.XML" of
// type "RPZT_PRM", packed, is stored and related to the document as "SRC_XML",
// as a loaded instruction's is. Nothing is written for a document without a
// row in iso_voting_instructions. Runs in the caller's transaction; a failure
// raises.
void StoreMeetingInstructionSource(int docId);
