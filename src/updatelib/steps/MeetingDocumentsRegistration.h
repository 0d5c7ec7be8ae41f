#pragma once

// The order codes of the voting instructions a participant sends (CA041 to
// CA043), written with their names again by versions 128 and 128.5.
void UpsertVotingInstructionOrderCodes();
