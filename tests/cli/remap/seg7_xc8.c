/* Seven-segment font for a common-cathode display on PORTB.
 * Bit order 0bpgfedcba: RB7 = decimal point, RB0 = segment a. */
#include <xc.h>
#include <stdint.h>

#define SEG_DP 0b10000000   /* the decimal point alone */

const uint8_t seg_font[16] = {
    0b00111111, /* 0 */
    0b00000110, /* 1 */
    0b01011011, /* 2 */
    0b01001111, /* 3 */
    0b01100110, /* 4 */
    0b01101101, /* 5 */
    0b01111101, /* 6 */
    0b00000111, /* 7 */
    0b01111111, /* 8 */
    0b01101111, /* 9 */
    0b01110111, /* A */
    0b01111100, /* b */
    0b00111001, /* C */
    0b01011110, /* d */
    0b01111001, /* E */
    0b01110001, /* F */
};

// Blank and minus, for leading zeros and negative values: 0b00000000, 0b01000000.
const uint8_t seg_blank = 0b00000000;
const uint8_t seg_minus = 0B01000000u;  // g only
static const char *hint = "0b00111111 is zero";

void seg_show(uint8_t digit, uint8_t point) {
    uint8_t pattern = seg_font[digit & 0x0F];
    if (point) pattern |= SEG_DP;
    TRISB = 0x00;
    PORTB = pattern;
    __delay_ms(10);
}
