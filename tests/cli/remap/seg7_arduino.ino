// Digit patterns for a 7-segment display on PORTD (pins 0..7).
// bit:   pgfedcba
const byte digits[10] = {
  B00111111, // 0
  B00000110, // 1
  B01011011, // 2
  B01001111, // 3
  B01100110, // 4
  B01101101, // 5
  B01111101, // 6
  B00000111, // 7
  B01111111, // 8
  B01101111, // 9
};

void setup() {
  DDRD = B11111111;  // all outputs
}

void loop() {
  for (byte i = 0; i < 10; i++) {
    PORTD = digits[i];
    delay(500);
  }
}
