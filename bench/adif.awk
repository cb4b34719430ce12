# The yardstick for the converter: the least an awk script does to turn each
# QSO line of a Cabrillo log into an ADIF record (no header scan of its own, no
# checks, no mode table).
BEGIN { ORS = "\r\n"; print "<ADIF_VER:3>2.0"; print "<EOH>" }
$1 == "CALLSIGN:" { call = $2 }
$1 == "CONTEST:" { contest = $2 }
$1 == "QSO:" {
    freq = sprintf("%.3f", $2 / 1000)
    date = $4
    sub("-", "", date); sub("-", "", date)
    exch = $11
    for (i = 12; i <= NF; i++) exch = exch " " $i
    msg = contest ".TNX For QSO TU 73!."
    printf "<OPERATOR:%d>%s<CALL:%d>%s<QSO_DATE:%d>%s<TIME_ON:%d>%s<FREQ:%d>%s<MODE:%d>%s",
        length(call), call, length($9), $9, length(date), date, length($5), $5,
        length(freq), freq, length($3), $3
    printf "<RST_SENT:%d>%s<STX:%d>%s<RST_RCVD:%d>%s<SRX:%d>%s<QSLMSG:%d>%s<EOR>\r\n",
        length($7), $7, length($8), $8, length($10), $10, length(exch), exch, length(msg), msg
}
