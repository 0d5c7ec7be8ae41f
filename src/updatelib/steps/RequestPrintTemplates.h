#pragma once

// The templates of information requests 42/5 (versions 129 to 129.4): the
// generation template of descriptor 531 under its own name, and the print
// templates of requests 40 to 42 and 4C.

// The template bound to descriptor 531 takes the name "IF444_42_5" while it is
// still called "XML_IF444"; any other template, or one already renamed, stays.
void RenameRequest42Format5Template();

// The print text of requests 40 to 42 ("xml_prn_40_5") and their print
// template "IF444_print_5" version 5, stored again.
void StoreRequest40PrintTemplate();

// The print text of request 4C ("xml_prn_4C_3") and its print template
// "IF04C_print_3" version 3, stored again.
void StoreRequest4CPrintTemplate();
