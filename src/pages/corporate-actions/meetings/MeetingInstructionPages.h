#pragma once

#include "editing/window/PageDescription.h"

class IPageRules;

// The description of a meeting instruction page ("CA041_1" .. "CA043_2").
TPageDescription MeetingInstructionDescription(const QString& uid);
// Registers the six meeting instruction pages.
void RegisterMeetingInstructionPages();
// The pages' rules: the list told of the meeting identifier and the ISIN, the
// bulletin found again when the identifier is left, the description following
// the ISIN chosen, the message following the document on entry, and the
// instructions checked with the page.
const IPageRules& MeetingInstructionPageRules();
