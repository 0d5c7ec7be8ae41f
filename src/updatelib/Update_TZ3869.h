#pragma once

// The source XML of the stored meeting instructions CA041, CA042 and CA043.
// Every such order with a row in iso_voting_instructions and no file related
// as "SRC_XML" gets one: the instruction is read from its tables, its business
// application header filled from the order (sender, receiver, business service,
// message id and creation time from the order's document), written as the ISO
// 20022 message "MeetingInstruction" without empty elements, and stored as an
// indented UTF-8 XML file (file type "XML", not compressed) related to the
// order as "SRC_XML". Runs inside the caller's transaction: any failure raises,
// so the caller's rollback takes back every file written.
void ConvertMeetingInstructionsToSourceXml();
