#pragma once

// The participant's notice of consent on a corporate action (order type
// ASADVICE, descriptor 202): its body table as_advice, document kind, order
// code, print form, SQL texts, counter, pages, XML template, file type, the
// document view that shows it as its own kind, and the document categories
// that list it. Versions 69, 70 and 71 each run it; a repeated run leaves the
// same rows (the counter keeps the date of its first run).
void RegisterConsentNotice();
