#pragma once

// The pages of the instructions that disclose beneficiaries and their
// intermediaries, registered in the page registry at start.
void RegisterBeneficiaryOrderPages();
