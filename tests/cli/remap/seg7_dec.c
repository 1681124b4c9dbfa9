/* Digit patterns as decimal bytes, bit 7 = decimal point, bit 0 = segment a. */
#define DIGITS 10
static const unsigned char font[DIGITS] = {
    63, 6, 91, 79, 102,   /* 0..4 */
    109, 125, 7, 127, 111 /* 5..9 */
};
static const unsigned char marks[] = { [0] = 64, [1] = 128 };
int count = 10;
unsigned char blank = 0;
