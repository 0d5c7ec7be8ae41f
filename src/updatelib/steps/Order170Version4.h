#pragma once

// The fourth format of the order-17 family (17/0, 17/1, 17/2, 17/3, 17/6,
// 17/7, 17/20, 17/30, 16/2, 16/3): the block-of-securities flag of order170,
// descriptors 102 to 111 copied from 67 to 76 with the fourth edit pages, their
// SQL texts and template MF170 of version 2. Run by version 29.
void RegisterOrder170Version4();
