#pragma once

// The fraction of a security (version 138): the integer part's depository code
// and the denominator as columns of securities and of the view v_securities. A
// stored denominator of 0 (none) becomes NULL; then every denominator must be
// positive (check check_securities_denominator_positive), so a negative one
// fails the step. Each change is made only when missing.
void AddSecurityFractions();
