#pragma once

// What versions 52 and 53 both do: the "history" page (6) of the transit and
// exchange descriptors 139, 140, 301 to 304 and 101 and their "trzfiles" page
// (7, also for 57, 85, 86 and 87), each added unless the descriptor has it;
// the incoming covering letter's file relation renamed CVR_L_IN; and the
// empty row of the covering-letter print form 4000.
void AddTransitFilePagesAndCoverLetterForm();
