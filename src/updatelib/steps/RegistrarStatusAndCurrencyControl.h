#pragma once

// Run by versions 104 and 104.1: the registrar exchange again, the registrar's
// processing-status message (descriptor 411) with its tables, the types of
// document information, the redemption report style sheet, the currency-control
// mark of transit documents and the counterparty column of the document lists.
void UpdateRegistrarStatusAndCurrencyControl();
