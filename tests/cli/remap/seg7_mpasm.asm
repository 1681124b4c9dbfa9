;**********************************************************************
;   seg7.asm - digit patterns for a common-cathode display on PORTB   *
;   RB7..RB0 = dp g f e d c b a, so a pattern reads b'pgfedcba'      *
;**********************************************************************
        list    p=16f628a
        #include <p16f628a.inc>
        __CONFIG _CP_OFF & _WDT_OFF & _INTOSC_OSC_NOCLKOUT

        org     0x200
; Returns the segment pattern of the digit in W (0..15).
Seg7Table:
        addwf   PCL, f
        retlw   b'00111111'     ; 0
        retlw   b'00000110'     ; 1
        retlw   b'01011011'     ; 2
        retlw   b'01001111'     ; 3
        retlw   b'01100110'     ; 4
        retlw   b'01101101'     ; 5
        retlw   b'01111101'     ; 6
        retlw   b'00000111'     ; 7
        retlw   b'01111111'     ; 8
        retlw   b'01101111'     ; 9
        retlw   b'01110111'     ; A
        retlw   b'01111100'     ; b
        retlw   b'00111001'     ; C
        retlw   b'01011110'     ; d
        retlw   b'01111001'     ; E
        retlw   b'01110001'     ; F
; second table: minus, blank, degree sign
Seg7Extra:
        addwf   PCL, f
        retlw   b'01000000'     ; -
        retlw   B'00000000'     ; blank
        retlw   b'01100011'     ; degree, b'01100011' in the comment stays

Init:
        banksel TRISB
        movlw   b'00000000'     ; all outputs
        movwf   TRISB
        movlw   b'00000111'     ; comparators off
        movwf   CMCON
        movlw   .10
        movwf   Count
        goto    $+1
        return
        dt      "10110011", 0
        end
