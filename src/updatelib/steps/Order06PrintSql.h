#pragma once

// Rewrites the stored print text of order 06 ("report06"): the order header,
// the questionnaire columns of the order, the place names, the payment
// destination and requisites, and the signer's name and position. A missing
// row is not created. Versions 71 and 75 run it.
void RewriteOrder06PrintSql();
