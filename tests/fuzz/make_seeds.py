#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (corpus/<target>/) from valid
inputs of the kind the tests use. Run again after changing it; the fuzz runs
add what they find to a copy in the build folder, never here."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def cp1251(text):
    return text.encode("cp1251")


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


# ---- commands: the first byte picks the decimal mark (0 ",", 1 "."), then the
# commands, NUL-separated (a block command keeps its lines).
GETS = """GetAllData
GetAllCstData
GetAllMgnData
GetRepDataTekOtch
GetListAlarm
GetListIzmen
GetListPathFile
GetCstSum
GetCstSum 15
GetAlarmCom 13
GetCstTpr 0 1
GetKoefTpr 0 1 2
GetPointTpr 0 1 5
GetKdTpr 0
GetKoefDns 1 8
GetMgnDataTpr 2 8
GetMgnDataSum 5
GetRepData 1 2 0 5
GetRepDT 3 1
GetTrendRepData 0 1 5
GetPrtOtch 0 1 2 3
GetCntRepData 2
GetDataForSlich 1
GetCstForSlich 1
GetNewStrMgnDataQen
GetCheckParol 12345
GetCheckTrueParol 3 abc""".split("\n")
SETS = [
    "SetCstSum 0 42", "SetCstSum 1 4", "SetCstSum 12 12", "SetCstSum 15 2", "SetCstSum 25 2", "SetCstSum 26 1",
    "SetAlarmCom 13 25,5", "SetAlarmCom 20 12", "SetCstTpr 0 0 77", "SetKoefTpr 0 1 2 0,125",
    "SetPointTpr 0 0 0 1", "SetPointTpr 0 1 0 1e308", "SetPointTpr 0 1 1 1E308", "UstKdTpr 0", "UpdateAbc 0",
    "SetKoefDns 0 2 0,00085", "SetKoefVsk 1 2 0,5", "SetRuchAbc 1 3,5", "SetCopyAbc 1 2 7", "ClearCopyAbc",
    "SetKeyTpr 0 2 1", "SetValueKeyTpr 0 2 25", "SetMgnDataTpr 0 8 100", "SetMgnDataSum 0 20", "SetCstPrb 0 5000",
    "SetMgnKontQen 6 1", "SetChangeParol 3 abc", "SetKodParol 3", "SetStrPathFile 2 c:\\Db\\",
    "SetStrAliasPrt 0 Принтер 1", "SaveStrConst", "SaveStrRepData", "SaveStrKoefTpr 0", "SaveStrAllData",
    "CmdSaveAllCst", "CmdLoadAllCst", "SaveConst c:\\Fel\\Qen\\Copy.bin", "LoadPathFile c:\\Fel\\Qen\\QenPathFile.txt",
    "SetAllPointTpr 0 PointTpr:\r\n1\r\n1000\r\n2\r\n1001\r\n3\r\n1002\r\nEndPointTpr",
    "AddAllPointTpr 1 PointTpr:\r\n5\r\n990\r\n6\r\n991\r\nEndPointTpr",
    "SetAllKoefTpr 0 KoefTpr:\r\n0,1\r\n999,9\r\n1\r\n2\r\n1000\r\n0\r\nEndKoefTpr",
    "SetAllCopyAbc CopyAbc:\r\n1\r\n2\r\n3\r\nEndCopyAbc",
]
write("commands", "gets-comma", b"\x00" + cp1251("\0".join(GETS)))
write("commands", "gets-point", b"\x01" + cp1251("\0".join(GETS).replace(",", ".")))
write("commands", "sets-comma", b"\x00" + cp1251("\0".join(SETS)))
write("commands", "sets-point", b"\x01" + cp1251("\0".join(SETS).replace(",", ".")))
write("commands", "calibration", b"\x00" + cp1251("\0".join(
    ["SetPointTpr 0 0 %d %d" % (i, i + 1) for i in range(10)] +
    ["SetPointTpr 0 1 %d 10%02d" % (i, i) for i in range(10)] + ["UpdateAbc 0", "GetCopyAbc", "UstKdTpr 0"])))

# ---- packets: the first byte picks the decimal mark; NUL-separated packets,
# each led by how far the clock moves on: the count in the low six bits, the
# unit in the top two (minutes, hours, days, 30 days).
PACKET = crlf(["15.01.2026 10:00:05", "TT=15", "PT=0.3", "PTIN=0.6", "FE1_N=600", "FE1_T=5", "FE2_N=500",
               "FE2_T=5", "TT2=30", "FE3_N=1000", "FE3_T=5", "TT3=10", "PT3=2", "DT1_F=1000", "DTE1=20",
               "VT1=17", "VD1=3", "VQ1=0.5", "LC=1", "AS_work=1", "UPS_bad=1", "BS13=0", "LSH=1", "QFT13=12.5",
               "WATER_A=0.1"])
write("packets", "one-cycle", b"\x01" + b"\x01" + cp1251(PACKET))
write("packets", "hour-close", b"\x00" + b"\x00".join([b"\x01" + cp1251(PACKET)] + [b"\x3c" + cp1251(PACKET)] * 3))
write("packets", "day-close", b"\x01" + b"\x00".join([b"\x44" + cp1251(PACKET)] * 7))
write("packets", "month-close", b"\x00" + b"\x00".join([b"\x81" + cp1251(PACKET)] * 20))
write("packets", "year-close", b"\x01" + b"\x00".join([b"\xc1" + cp1251(PACKET)] * 12 + [b"\x81" + cp1251(PACKET)] * 3))
write("packets", "errors", b"\x01" + b"\x01" + cp1251(crlf(["15.01.2026 10:00:05", "TT=err", "FE1_N=Err 5",
                                                          "FE1_T=5 6 7", "DT1_F=0", "VT1=1E308"])))


# ---- binfiles: the first byte picks the file (EngineTargets.cpp), then its bytes.
def file_seed(index, name, data):
    write("binfiles", name, bytes([index]) + data)


def stream(text):
    body = bytes(b ^ 0x5A for b in cp1251(text))  # any bytes: the scrambled text is read as it stands
    if all(b < 128 for b in body) and len(body) < 256:
        return b"\x01\x06" + bytes([len(body)]) + body + b"\x00"
    return b"\x01\x14" + struct.pack("<i", len(body.decode("cp1251").encode("utf-8"))) + \
        body.decode("cp1251").encode("utf-8") + b"\x00"


consts = bytearray(12203)
items = [1, 13, 1, 1, 1, 1, 1, 0, 0, 0, 0, 2, 8, 720, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0]
struct.pack_into("<25i", consts, 0, *items)
struct.pack_into("<2d", consts, 100, 20000, 20000)
struct.pack_into("<20d", consts, 116, 1, 1, 0.5, 5, 5, 3, 1, 100, 10, 900, 800, 40, 10, 30, 0, 2, 0.3, 0, 0, 40)
for n in range(13):
    at = 630 + 884 * n
    struct.pack_into("<6d", consts, at, 0.1, 999.9, 1, 2, 1000, 0)
    struct.pack_into("<2d", consts, at + 848, 1900, 1900)
    struct.pack_into("<5i", consts, at + 864, n + 1, 250, 0, 0, 0)
struct.pack_into("<4d", consts, 12122, 40, 10, 10, 0.01)
file_seed(0, "const", bytes(consts))
file_seed(0, "const-older", bytes(consts[:12154]))
file_seed(1, "otchet", b"".join(struct.pack("<12d", 46037.4 + k / 24, 46037.4, 20, 0.3, 10, 850, 850, 6, 6, 5.1,
                                            6, 5.1) for k in range(129)))
REPDATA = b"".join(struct.pack("<d", 46037.0 - s / 24) + b"".join(
    struct.pack("<16d", *([20.0, 0.3, 10, 850, 850, 100, 85, 2, 2, 1.7, 3600, 5] + [0.0] * 4)) for _ in range(14))
    for s in range(187))
file_seed(2, "repdata", REPDATA)
file_seed(3, "tekrepd", b"".join(struct.pack("<d", 46037.41) + b"\x00" * (14 * 128) for _ in range(6)))
file_seed(4, "madeimpprb", struct.pack("<diHHH", 7, 1, 2026, 1, 15))
file_seed(5, "extcnst", struct.pack("<ii", 2, 1))
file_seed(6, "izmen", stream(crlf(["Номер СИКН:  1.   42.   Код: 3  15.01.2026 09:00:00"])))
ALARMS = stream(crlf(["Повторный запуск комплекса!   15.01.2026 09:00:00", "Err 1"]))
file_seed(7, "alarm", ALARMS)
file_seed(8, "pathfile", cp1251(crlf(["c:\\Fel\\Lam\\CfgQen\\", "c:\\Fel\\Qen\\Trend\\Arhiv\\", "c:\\Db\\",
                                       "c:\\Fel\\Qen\\Otchet\\Arhiv\\", ""])))
file_seed(9, "aliasprt", cp1251(crlf(["Принтер 1", "Printer 2"])))
file_seed(10, "izmen-text", cp1251(crlf(["Старое изменение"])))
file_seed(11, "alarm-text", cp1251(crlf(["Старая тревога"])))
file_seed(12, "master", b"12345\r\n")
file_seed(13, "runflag", b"")
file_seed(14, "closesums", b"".join(struct.pack("<id", n, 46037.0) + struct.pack("<d", 46037.0) +
                                    b"\x00" * (14 * 128) for n in (2, 1, -1, 0)))

# ---- linkcfg: tpCom.cfg, tp9171.cfg, tp8363.cfg, tp<model>.cfg of the 25
# models in the table's order, then the line's bytes, NUL-separated.
MODELS = ["Rp2a", "Rp2c", "Rp2h", "Rp2u", "Rp2j", "Rk2a", "Rk2f", "Rk2h", "Rk2j", "Rk2m", "Rp3a", "Rp3h", "Rp6a",
          "Rp6h", "Rp8a", "Rp8j", "Rp8h", "Rs2a", "Rz2c", "Rw4a", "Rw4j", "Rw9a", "Rw9h", "Rw9m", "Rw9n"]


def line_cfg(files, line=b""):
    parts = [cp1251(files.get(name, "")) for name in ["tpCom.cfg", "tp9171.cfg", "tp8363.cfg"]]
    parts += [cp1251(files.get("tp%s.cfg" % m, "")) for m in MODELS]
    return b"\x00".join(parts) + b"\x00" + line


# The standard line of LineTargets.cpp: one module of every model (two of Rp8a) on COM1.
STANDARD = {
    "tpCom.cfg": "1 4800",
    "tpRp2a.cfg": "Rp2a 1 1 23 1 100.0 4",
    "tpRp2c.cfg": "Rp2c 1 1 21 1 100 100 200 100 4",
    "tpRp2h.cfg": "Rp2h 1 1 23 1 16 100 4 4096",
    "tpRp2u.cfg": "Rp2u 1 1 1 100 100 100 50 70 0.000000 4",
    "tpRp2j.cfg": "Rp2j 1 1 1 100 100 62.5 0 0.5 0 4",
    "tpRk2a.cfg": "Rk2a 1 1 21 2 7374.2978 1 1 0 0",
    "tpRk2f.cfg": "Rk2f 1 1 23 4 7374.7253",
    "tpRk2h.cfg": "Rk2h 1 1 23 3 7374.7253 1 2 1 0 2.0000 131072",
    "tpRk2j.cfg": "Rk2j 1 1 23 5 8000 1 1 0 0 0 0",
    "tpRk2m.cfg": "Rk2m 1 1 23 4 7374.7253 1 1 0 0 2 2",
    "tpRp3a.cfg": "Rp3a 1 1 1 100.0 1 80.0 80.0 80.0 80.0 0.0 0.0 0.0 0.0 25.0 K",
    "tpRp3h.cfg": "Rp3h 1 1 1 80 80 80 80 80 80 0 0 0 0 50 0 25.0   k ",
    "tpRp6a.cfg": "Rp6a 1 1 23 1 2500",
    "tpRp6h.cfg": "Rp6h 1 1 1 80 80 80 80 80 40 0 0 0 0 0 -1000",
    "tpRp8a.cfg": "Rp8a 1 1 23 2 2500 62.5 62.5 62.5\r\nRp8a 2 1 23 3 2500 62.5 62.5 62.5",
    "tpRp8j.cfg": "Rp8j 1 1 23 4 62.5 62.5 62.5 62.5 62.5 62.5 0 0 0 0 0 0",
    "tpRp8h.cfg": "Rp8h 1 1 23 5 99.854 99.854",
    "tpRs2a.cfg": "Rs2a 1 1 23 6",
    "tpRz2c.cfg": "Rz2c 1 1 23 5 99.9",
    "tpRw4a.cfg": "Rw4a 1 1 23 10 0 5",
    "tpRw4j.cfg": "Rw4j 1 1 23 9 0 5",
    "tpRw9a.cfg": "Rw9a 1 1 23 8 7374.611 100 20 0",
    "tpRw9h.cfg": "Rw9h 1 1 23 8 4000 100 5 2",
    "tpRw9m.cfg": "Rw9m 1 1 12 4000",
    "tpRw9n.cfg": "Rw9n 1 1 8 12000 50 2",
}
STANDARD = {name: text + "\r\n" for name, text in STANDARD.items()}
write("linkcfg", "standard", line_cfg(STANDARD))
write("linkcfg", "boards", line_cfg({"tp9171.cfg": crlf(["$300 1 10994000 4800", "$310 2 10994000 9600"]),
                                     "tpRp8a.cfg": crlf(["Rp8a 1 1 5 2 2500 62.5 62.5 62.5"])}))
write("linkcfg", "server-lines", line_cfg({"tp8363.cfg": crlf(["1 9600", "2 4800"]),
                                           "tpRp8a.cfg": crlf(["Rp8a 1 1 2 2 2500 62.5 62.5 62.5"])}))
write("linkcfg", "bad-number", line_cfg({"tpCom.cfg": crlf(["1 x"]), "tpRp6a.cfg": crlf(["Rp6a 1 1 23 1 abc"])}))


# ---- serialbytes: what the line answers, for the standard line of LineTargets.cpp.
def frame(status, payload):
    """A reply frame: AA 55, then LEN STATUS payload SUM each as two characters, then 0A."""
    body = bytes([len(payload) + 1, status]) + payload
    body += bytes([sum(body) & 0xFF])
    return b"\xaa\x55" + b"".join(bytes([0x30 | (b >> 4), 0x30 | (b & 0x0F)]) for b in body) + b"\x0a"


IDENTITIES = b"".join(frame(0x08, name.encode()) for name in [
    "Rp2a", "Rp2c", "Rp2h", "Rp2u", "Rp2j", "Rk2a", "Rk2f", "Rk2h", "Rk2j", "Rk2m", "Rp3a", "Rp3h", "Rp6a", "Rp6h",
    "Rp8a", "Rp8a", "Rp8j", "Rp8h", "Rs2a", "Rz2c", "Rw4a", "Rw4j", "Rw9a", "Rw9h", "Rw9m", "Rw9n"])
COUNTS = struct.pack("<6I", 0x400000, 0x200000, 0x100000, 0x80000, 0x40000, 0x20000)
write("serialbytes", "identities", IDENTITIES)
write("serialbytes", "counts", IDENTITIES + b"".join(frame(0x08, COUNTS) for _ in range(10)))
write("serialbytes", "offline", frame(0x00, b"Rp6a") + frame(0x08, b""))
write("serialbytes", "text", b"\x1f\x1f\x1fHELLO4\x1a" + frame(0x08, b"Rp6a"))
write("serialbytes", "noise", bytes(range(256)))

# ---- mapping: tpSistem.cfg, the answer lines, the engine's output text.
SISTEM = crlf(["MINTIME=500", "FLASHRK2H=0", "Rs2a 3", "[", "Rp8a 1", "T1=1 Ix 4 20 0 100", "T2=1 Ix 4 20",
               "T3=1 Ix @", "T7=1 Rsh", "]", "[", "Rp6a 2", "U1=1 Ux 20 4 0 100", "U4=1 Ux", "]", "[", "Rk2a 1",
               "HN=1 HN", "N=9 N", "F=1 F", "]", "[", "Rk2j 1", "Q1=1 Q", "Z1=1 QZ", "]", "[", "Rw4a 1", "I=1 I",
               "R=1 R", "]", "[", "Rz2c 1", "TT PT", "]", "[", "Rs2a 3", "LC=1 1", "FINAL=1 2", "]"])
ANSWERS = crlf(["Rp8a     1    12.000   2.000  30.000  62.500 0  0 ", "Rp6a 2  30.000   2.000  12.000",
                "Rk2a 1 $0000012C $00000FA0 50.00000 1 0 300 2.00000 1 1 150.0000 10794.00000 0 0 1 0",
                "Rk2j 1 $00000001 $00000002 0.05000  $00000003 $00000004 1 1  150.0000  10794.00000 0 0 0 0 "
                "150.0000 $0 $0 tauA1=  1.2345 Q1=  3.4567 QZ1=  7.1234", "Rw4a 1 12.500 6", "Rp8a 3 Err 4"])
OUTPUTS = crlf(["LC=1", "FINAL=0", "TT=15.5", "PT=0.3", "I=12"])
write("mapping", "answers-and-outputs", cp1251(SISTEM) + b"\x00" + cp1251(ANSWERS) + b"\x00" + cp1251(OUTPUTS))
write("mapping", "comma", cp1251(SISTEM.replace("0 100", "0,5 100,5")) + b"\x00" + cp1251(ANSWERS) + b"\x00")

# ---- requests: request lines, then the line's bytes.
REQUESTS = crlf(["get Rp8a 1", "get rp8a 2", "get Rk2h 1 mem1", "get Rk2m 1 flash 0123", "set Rp8a 1 5",
                 "set Rp2h 1 3", "set Rk2a 1 1 0 1 0 1", "set Rk2h 1 1 1 1.5 2,5", "set Rs2a 1 $FF 0 1 2",
                 "set Rz2c 1 1 1.5 2.5 3 4 5 6 7 8", "set Rw4a 1 1 12.5", "set Rw9a 1 1000 2000 500 3",
                 "set Rw9n 1 50.5 2", "get"])
write("requests", "all-verbs", cp1251(REQUESTS) + b"\x00" + IDENTITIES)

# ---- numbers: the first byte picks the mark and the words, then a text (and
# from byte 1 on the bits of a double).
for i, text in enumerate(["123,456", "-1.5e-7", "1E308", "1,79769313486231E308", "  42  ", "$7FFFFFFF",
                          "0,0000099", "err", "a b  c;d;;e", "1.5;2.5;3.5"]):
    write("numbers", "text-%d" % i, bytes([i * 37 % 256]) + text.encode())
write("numbers", "largest", b"\x00" + struct.pack("<d", 1.7976931348623157e308))
write("numbers", "tiny", b"\x01" + struct.pack("<d", 5e-324))

# ---- codec: texts in Windows-1251 and drive paths.
for i, text in enumerate([b"c:\\Fel\\Qen\\QenConst.bin", b"C:\\FEL\\..\\..\\..\\etc", b".\\smplcfg\\tpCom.cfg",
                          cp1251("d:\\Конфиг\\Тренды\\"), bytes(range(256)), b"/abs/path", b"c:"]):
    write("codec", "text-%d" % i, text)

# ---- wave: WAV files of the alarm sounds.
def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chunk(ident, data):
    return ident + struct.pack("<I", len(data)) + data + (b"\x00" if len(data) % 2 else b"")


FMT = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)  # PCM, mono, 8000 bytes a second
write("wave", "plain", riff(chunk(b"fmt ", FMT), chunk(b"data", bytes(16000))))
write("wave", "list-odd", riff(chunk(b"fmt ", FMT), chunk(b"LIST", b"INFOx"), chunk(b"data", bytes(801))))
write("wave", "data-first", riff(chunk(b"data", bytes(12000)), chunk(b"fmt ", FMT)))
write("wave", "cut-short", riff(chunk(b"fmt ", FMT), chunk(b"data", bytes(16000)))[:2000])

# ---- tables: a .tbl file, the constants block, the data block, then the polls
# a result takes and the column edits (bytes: < $80 delete, < $C0 undo, else sort).
TBL = ["Таблица сличения", "1", "15.01.2026 10:00:00", "15.01.2026 12:00:00", "2"]
for c, rows in ((1, ["1", "0,812", "850,5", "20,1", "20,3", "0,3", "0,31", "300", "301", "100", "101", "1100",
                     "1101", "1100,5", "0,05"]), (2, ["2"] + ["1,5"] * 14)):
    TBL += ["SlichTable_Col%d:" % c] + rows + ["EndSlichTable_Col%d" % c]
TBL += ["EndSlichTable"]
CST = crlf(["CstForSlich:", "12", "2", "350", "EndCstForSlich"])
DATA = crlf(["DataForSlich:", "5,2", "850,1", "20,1", "20,4", "0,3", "0,35", "300", "301,5", "100", "101", "1100",
             "1101", "EndDataForSlich"])
write("tables", "measure", cp1251(crlf(TBL)) + b"\x00" + cp1251(CST) + b"\x00" + cp1251(DATA) + b"\x00\x01\x05\x90\xc0")
write("tables", "points", cp1251(crlf(TBL)) + b"\x00\x00" + cp1251(DATA.replace(",", ".")) + b"\x00\x02")


# ---- board: the setup byte (BoardTarget.cpp), then what the ports give.
def older_status(s3, s2, s1, s0):
    """One look at an older board's status: ports 3, 2, 1, 0 in their high nibbles."""
    return bytes([s3 << 4, s2 << 4, s1 << 4, s0 << 4])


def older_session(reply):
    ports = b"\xff" * 5 * 5  # no newer controller answers its identification
    ports += older_status(0, 0, 0, 0) * 4  # the four lines ready
    ports += older_status(0, 0, 0, 0) * 2  # reset of line 0: ready before and after
    ports += older_status(0, 0, 0, 0) + older_status(0, 0, 0, 8)  # rate: ready, acknowledged
    command = 8
    for _ in range(10):  # the identification frame written, commands 6 and 4 in turn
        command = 4 if command == 6 else 6
        ports += older_status(0, 0, 0, command)
    for b in reply:
        command = 5 if command == 7 else 7
        ports += older_status(b >> 4, b & 15, 0, command)
    return ports


def newer_session(reply):
    nothing = b"\x80" * 5
    ports = nothing + b"\x00" * 3 + nothing + b"\x00" * 6 + b"\x00\xab"
    ports += b"".join(b"\x00" + bytes([c]) for c in b"L9171N") + b"\x00\x0a"
    ports += b"\x00" * 4 + b"\x00" * 10  # the rate, then the identification frame
    return ports + b"".join(b"\x00" + bytes([b]) for b in reply)


write("board", "older", b"\x01" + older_session(frame(0x08, b"Rp6a")))
write("board", "older-adapter", b"\x03" + older_session(frame(0x08, b"Rk2h") + b"\x00" * 40))
write("board", "newer", b"\x00" + newer_session(frame(0x08, b"Rp6a")))
write("board", "newer-routed", b"\xf0" + newer_session(frame(0x08, bytes([7, 0]) + b"Rp6a1")))

# ---- counters: the first byte (CounterTargets.cpp), then NUL-separated parts.
RK2H_SISTEM = crlf(["FLAGRK2A=1", "[", "Rk2h 1", "FE1_N=1 N 2", "FE1_T=1 T", "FE1_F=1 F 300 400 0 100", "FE2_N=2 N @",
                    "FE2_F=2 F", "H1=1 HN", "E2=2 HT", "Q=1 QT", "K2=2 KF", "QF=2 QF", "FR1=1 FR", "RL2=2 RL",
                    "EMC2=2 EMC", "]", "[", "Rk2h 2", "KF1=1 KF", "]"])


def rk2h_answer(n, count1, edge1, count2=10, edge2=20):
    return ("Rk2h %d $%08X $%08X    0.50000  $%08X $%08X 1 0   250.0000  7374.12345       1    0     1 0    "
            "0.0000  $00000007  $00000008 ???????????????? ????????????????" % (n, count1, edge1, count2, edge2))


PRIEM = struct.pack("<IIIIdd", 100, 10, 5000, 20, 46037.41, 46037.41) * 2
RK2H_CFG = crlf([";Настройка модулей типа ЛАМ-Rk2h", " Rk2h    1    5   22    2   7374.7253     1    1     1     1  2.0000 65535.9999   ",
                 "Rk2h 2 5 22 3 7374.7253 1 1 1 1 2 2"])
cycles = [crlf([rk2h_answer(1, 100 + 300 * k, 5000 + 600000 * k), rk2h_answer(2, 7 * k, 9 * k)]) for k in range(3)]
write("counters", "front-end", b"\x04" + b"\x00".join(
    [cp1251(RK2H_SISTEM), PRIEM, cp1251(RK2H_CFG)] + [cp1251(c) for c in cycles] + [b"KF2=1234,5\r\nKF1=3\r\nFR1=1"]))
write("counters", "memory-mode", b"\x0a" + b"\x00".join(
    [cp1251(RK2H_SISTEM.replace("FLAGRK2A=1", "FLAGRK2A=2")), b"", b""] + [cp1251(c.replace(",", ".")) for c in cycles]
    + [b""]))


def q_block(counts):
    return b"\\xy" + b"".join(struct.pack("<I", c)[:3] for c in counts)


RK2F_OLD = b"Rk2f 1 $00000064 $00001388    0.54239  $00000000 $00000000"
RK2F_HEAD = b"Rk2f 1 $000003E8 $0001C138    0.54239  $00000000 $00000000"
RK2F_TAIL = b" 1 0  15084.0000     7374,72530       1 1    0.0000"
COUNTER_IDS = b"".join(frame(0x08, name.encode()) for name in ["Rk2a", "Rk2f", "Rk2h", "Rk2j", "Rk2m"])
write("counters", "module-side", b"\x29" + b"\x00".join(
    [b" " + q_block([0, 1000, 2100, 3000, 4200]), RK2F_OLD, RK2F_HEAD, RK2F_TAIL,
     COUNTER_IDS + b"".join(frame(0x08, COUNTS) for _ in range(20))]))

# ---- models: the first byte picks the temperature site files (0), the
# thermocouples (1) or the discrete and output models (2); NUL-separated parts.
G1 = crlf(["2", "1", "2"] + ["%d" % (s + 1) for s in range(32)] + ["%d ;x" % (s + 40) for s in range(32)])
CORR = crlf(["; поправки", "1 0.05", "2 -0,1", "40 0.2", "120 1"])
write("models", "site-files", b"\x00" + cp1251(G1) + b"\x00" + cp1251(CORR) + b"\x00\x00" + IDENTITIES)
for i, tc in enumerate(["K", "a-2", " l ", "S", "XX"]):
    write("models", "thermocouple-%d" % i, b"\x01" + tc.encode() + b"\x00" +
          struct.pack("<9d", 4.096, 20, 1400, -5.0, -30, 1400, 60.0, 1e6, 1400))
write("models", "discrete", b"\x02" + struct.pack("<6d", 12.25, -99.9, 999.9, 0.05, 1e300, -0.04) + b"\x00" +
      cp1251(crlf(["Rs2a 1 1 23 6", "Rs2a 2 1 23 7"])) + b"\x00" + cp1251(crlf(["Rz2c 1 1 23 5 99.9"])) + b"\x00" +
      cp1251(crlf(["Rw9a 1 1 23 8 7374.611 100 20 0"])) + b"\x00" +
      b"".join(frame(0x08, name.encode()) for name in ["Rs2a", "Rs2a", "Rz2c", "Rw9a"]) +
      b"".join(frame(0x08, COUNTS[:4]) for _ in range(12)))

# ---- service: tpFlash.cfg, designation texts, tpLineSet.cfg, the line's bytes.
FLASH_CFG = crlf(["; настройки сервиса", "TextMasks=$A5 $5A $3C", "DividerMasks=$C3 $96 $69", "PassportCode=1234-567",
                  "SerialCode=12.34.56", "LinePrefix=ABC", "DesignationPrefix=XYZ-", "Rtd=ABCDEFGH 1001",
                  "ShortDigit=3", "Short=19 1019", "Long=7191 1026", "Model=71911 1"])
DESIGNATIONS = crlf(["ABCDEFGH", "ABC3190", "ABC71910", "71911x02", "Rp6a", "1", "Pt100", "50П"])


def text_message(text):
    body = text.encode("cp1251")
    return b"\x1f\x1f" + body + bytes([0x30 | (sum(body) & 15)]) + b"\x1a"


cell_replies = b"".join(frame(0x08, bytes([v])) for v in [3] * 3 + [2] * 3)
write("service", "requests-and-cells", cp1251(FLASH_CFG) + b"\x00" + cp1251(DESIGNATIONS) + b"\x00" +
      cp1251(crlf(["; линии", "5 6", "21"])) + b"\x00" +
      frame(0x08, b"\x00") + text_message("get Rp6a 1") + text_message("set Rs2a 1 $FF 0 1 2") +
      frame(0x08, b"Rk2h") + cell_replies)
write("service", "no-settings", b"\x00" + cp1251(DESIGNATIONS) + b"\x00\x00" + b"\x00".join(frame(0x08, b"\x05")
                                                                                       for _ in range(8)))

# ---- switches: a program path for the activation file, then the arguments of a start.
for i, args in enumerate([["/usr/bin/Qen"], ["/opt/СИКН 2/Qen", "/REGSERVER"], ["/opt/it's/Qen", "-unregserver"],
                          ["/opt/a\\b/$HOME\"%/Qen", "/AUTOMATION", "-EMBEDDING"],
                          ["", "/regserverx", "REGSERVER", "--regserver", "/UnRegServer"]]):
    write("switches", "start-%d" % i, b"\x00".join(a.encode() for a in args))


# ---- boardsocket: the steps of the port access, four bytes each (kind 0 read,
# 1 write, 2 pause; port low, high; value), then what the emulator answers.
def port_step(kind, port, value=0):
    return bytes([kind, port & 0xFF, port >> 8, value])


write("boardsocket", "handshake", port_step(1, 0x300, 0xAB) + port_step(2, 0x300, 100) + port_step(0, 0x300) +
      port_step(0, 0x301) + b"\x00" + b"\x01\x00\xab")
write("boardsocket", "emulator-gone", port_step(0, 0x302) + port_step(0, 0x303) + port_step(2, 0x302, 255) +
      port_step(1, 0x302, 7) + b"\x00" + b"\x80")

# ---- finalini: the window's settings file.
write("finalini", "settings", cp1251(crlf(["[Form]", "Left=10", "Top=20", "Width=1024", "Height=700", "N_RB_Checked=1",
                                           "SndGr_fwav1=c:\\Snd\\alarm.wav", "SndGr_yn1=Да", "SndGr_cnt1=3",
                                           "SndGr_fwav13=\" quoted \"", "WindowState=1"])))
write("finalini", "odd", cp1251(crlf(["; a comment", "[Other]", "Left=1", "[form]", "left=$7FFFFFFF", "Top=-5",
                                      "Width=0", "Height=-480", "N_RB_Checked=2", "WindowState=7"])))

# ---- siblings: the prover's answers to "GetCstPvr 1", "GetAbcTpr", "GetPntTpr",
# the comparison program's to "GetNumSlichTpr", then the actions (WindowTargets.cpp).
ABC = crlf(["CopyAbc:", "1", "2", "3", "EndCopyAbc"])
PNT = crlf(["PointTpr:", "5", "990", "6", "991", "EndPointTpr"])
write("siblings", "prover", b"\x00".join([b"3", cp1251(ABC), cp1251(PNT), b"",
                                          bytes([0x00, 0x02, 0x1a, 0x32, 0x03, 0x0c, 0x01])]))
write("siblings", "comparison", b"\x00".join([b"", b"", b"", b"2", bytes([0x08, 0x0a, 0x03, 0x52, 0x08, 0x03])]))
write("siblings", "mimic", b"\x00".join([b"", b"", b"", b"", bytes([0x10, 0x03, 0x72, 0x5a, 0x03])]))
write("siblings", "odd-answers", b"\x00".join([b"1e300", b"CopyAbc:", b"PointTpr:\r\nx", b"-0",
                                               bytes([0x00, 0x08, 0x02, 0x0a, 0x1a, 0x32, 0x03, 0x05, 0x03, 0x0c])]))

# ---- paths: the first byte's bits put links that lead nowhere in place of
# state files (StoredFilesTargets.cpp); then NUL-separated parts, each with a
# first byte picking what it is (its remainder by 5: 0 SaveConst, 1
# LoadPathFile, 2 SetStrPathFile, 3 SetPathCfg with the path after it; 4 the
# text of the folder list file "list.txt" in the working folder).
LIST = 4


def path_commands(links, commands):
    return bytes([links]) + b"\x00".join(bytes([word + 5]) + cp1251(text) for word, text in commands)


write("paths", "stored-files", path_commands(0, [
    (0, "c:\\Fel\\Qen\\QenRepData.bin"), (0, "C:\\FEL\\QEN\\qenpathfile.TXT"), (0, "c:\\Fel\\Qen\\QenConst.bin"),
    (0, "c:\\Fel\\Qen\\Copy.bin"), (0, "c:\\Fel\\Qen\\QenAlarm.bin\\x.bin"), (2, "1 c:\\Fel\\Qen\\QenOtchet.bin\\"),
    (3, "c:\\Fel\\Qen\\QenIzmen.bin\\"), (3, "c:\\Fel\\Qen\\")]))
write("paths", "locks-and-sounds", path_commands(0, [
    (0, "CltQen.lock"), (0, ".\\CltQen.lock"), (0, "zelbo.LOCK"), (0, "c:\\Fel\\Qen\\SndList.txt"),
    (0, "final.ini"), (0, "c:\\Fel\\Qen\\Slich\\Arhiv\\Slich1501.tbl"), (0, "tpRk2h.dat"), (2, "0 CltQen.lock\\")]))
write("paths", "outside", path_commands(0, [
    (0, "/tmp/k.bin"), (0, "..\\k.bin"), (0, "c:\\..\\..\\k.bin"), (1, "..\\..\\list.txt"),
    (2, "4 \\\\server\\share\\"), (3, "/etc/"), (3, ".\\..\\cfg\\")]))
write("paths", "dangling-links", path_commands(0x25, [
    (0, "c:\\Fel\\Qen\\QenRepData.bin"), (0, "c:\\Fel\\Qen\\QenConst.bin"), (0, "c:\\Fel\\Qen\\ExtCnst.bin"),
    (2, "3 c:\\Fel\\Qen\\QenConst.bin\\Arhiv\\"), (3, "c:\\Fel\\Qen\\ExtCnst.bin\\")]))
write("paths", "list-file", path_commands(0, [
    (LIST, crlf(["c:\\Fel\\Lam\\CfgQen\\", "c:\\Fel\\Qen\\Trend\\Arhiv\\", "", "c:\\Fel\\Qen\\Otchet\\Arhiv\\", ""])),
    (1, "list.txt"), (LIST, crlf(["c:\\Fel\\Lam\\CfgQen\\", "..\\..\\x\\"])), (1, "list.txt"),
    (LIST, crlf(["c:\\Fel\\Qen\\QenOtchet.bin\\", ".\\"])), (1, "LIST.TXT"),
    (LIST, crlf([".\\Тренды\\", "c:\\Fel\\Qen\\Slich\\Arhiv\\Slich0101.tbl\\"])), (1, ".\\list.txt")]))

# ---- saves: steps of two bytes, what (0 a file-size limit of 2000 x the
# second byte, 1 the limit lifted, 2 a stored file faulted, 3 a change of the
# constants, 4 the once-a-second save, 5 a cycle that many minutes on) and
# with what.
write("saves", "limit-at-the-hour", bytes([0, 100, 3, 7, 4, 0, 5, 2, 4, 0, 1, 0, 4, 0]))
write("saves", "faults-between-saves", bytes([3, 9, 2, 0, 4, 0, 2, 9, 4, 0, 2, 18, 3, 11, 4, 0, 2, 27, 4, 0, 5, 61]))
write("saves", "nothing-fits", bytes([0, 0, 3, 12, 4, 0, 5, 1, 2, 1, 4, 0]))

# ---- latepages: NUL-separated: the steps (LatePagesTarget.cpp; a byte each,
# the low four bits what: 0-9 a click on the tab of a sheet, 10 a packet, 11
# the line's answers, 12 a request, 13 an alarm line, 14 a password result (the high
# four bits up to 10: slot bits - 1 for its own code; above: slot bits - 11 for
# code 9), 15 a full refresh), final.ini, SndList.txt, a WAV
# file (c:\Fel\Qen\Snd\alarm.wav), three stored files (their first byte picks
# which), then the texts the steps take in turn.
TAB1, TAB2, TAB3, NAKOP, MGN, TREND, SOOB, OBMEN, DOP, ZVUK = range(10)
PACKET_STEP, ANSWERS_STEP, REQUEST_STEP, ALARM_STEP, REFRESH_STEP = 10, 11, 12, 13, 15


def slot(n):
    return 14 | (n + 1) << 4


def late_pages(steps, ini=b"", snd=b"", wav=b"", stored=(), texts=()):
    stored = list(stored) + [b""] * (3 - len(stored))
    # A step never reads NUL, which ends the steps: the click on the first tab is 16.
    return b"\x00".join([bytes(s or 16 for s in steps), ini, snd, wav] + stored + list(texts))


SOUNDS_INI = cp1251(crlf(["[Form]", "Left=0", "Top=0", "Width=1366", "Height=768", "N_RB_Checked=1",
                          "SndGr_fwav1=c:\\Fel\\Qen\\Snd\\alarm.wav", "SndGr_yn1=Да", "SndGr_cnt1=2",
                          "SndGr_fwav4=c:\\Fel\\Qen\\Snd\\alarm.wav", "SndGr_yn4=Да", "SndGr_cnt4=x",
                          "SndGr_fwav7=c:\\Fel\\Qen\\Snd\\none.wav", "SndGr_yn7=Нет"]))
write("latepages", "every-tab", late_pages(range(10)))
write("latepages", "data-then-tabs", late_pages(
    [PACKET_STEP, REFRESH_STEP, NAKOP, MGN, slot(0), TREND, ALARM_STEP, SOOB, TAB3, PACKET_STEP, TAB2, SOOB],
    texts=[cp1251(PACKET), cp1251("Тревога: давление"), cp1251(PACKET)]))
write("latepages", "sounds", late_pages([REFRESH_STEP, ZVUK, slot(2), TAB1, TAB2, DOP, ZVUK], ini=SOUNDS_INI,
                                        snd=cp1251(crlf(["c:\\Fel\\Qen\\Snd\\old.wav"])),
                                        wav=riff(chunk(b"fmt ", FMT), chunk(b"data", bytes(16000)))))
write("latepages", "stored-files", late_pages(
    [NAKOP, TREND, SOOB, TAB3, TAB2, MGN], stored=[bytes([0]) + bytes(consts), bytes([2]) + REPDATA,
                                                   bytes([7]) + ALARMS]))
write("latepages", "exchange", late_pages(
    [ANSWERS_STEP, REQUEST_STEP, OBMEN, ANSWERS_STEP, REQUEST_STEP, TAB1, ANSWERS_STEP, TAB2],
    stored=[bytes([13]) + cp1251(SISTEM)],
    texts=[cp1251(ANSWERS), cp1251(OUTPUTS), cp1251(ANSWERS), b"SetOut 1", cp1251(ANSWERS)]))
write("latepages", "rights-first", late_pages(
    [slot(3), TAB3, TAB2, MGN, SOOB, DOP, slot(-1), OBMEN, ZVUK, slot(0), TAB3, NAKOP]))

# ---- busbytes: an odd first byte sets the size of the pieces (its value + 1),
# then the bytes a connection receives from the bus: messages as the bus
# sends them (little- or big-endian), one claiming a body far larger than
# what follows of it. An even first byte, then records that describe the
# messages (BusBytesTarget.cpp): 0 a small one, 1 one of a string around a
# MiB, 2 one of bytes around a MiB, each with its shape byte, its text and
# for 1 and 2 its size over the bound less 64 (two bytes); 3 a read size
# (two bytes, less one); 4 bytes that are no message.
def dbus_message(order, kind, serial, fields, body, body_length=None):
    end = "<" if order == b"l" else ">"

    def pad(data, to):
        return data + b"\0" * (-len(data) % to)

    header_fields = b""
    for code, signature, value in fields:
        header_fields = pad(header_fields, 8) + bytes([code, 1]) + signature + b"\0"
        if signature == b"g":
            header_fields += bytes([len(value)]) + value + b"\0"
        else:
            header_fields = pad(header_fields, 4) + struct.pack(end + "I", len(value)) + value + b"\0"
    length = len(body) if body_length is None else body_length
    fixed = order + bytes([kind, 0, 1]) + struct.pack(end + "III", length, serial, len(header_fields))
    return pad(fixed + header_fields, 8) + body


def text_call(order, serial, member, text, claimed=None):
    end = "<" if order == b"l" else ">"
    string = text.encode()
    body = struct.pack(end + "I", len(string) if claimed is None else claimed) + string + b"\0"
    fields = [(1, b"o", b"/AutoQen/1"), (2, b"s", b"Qen.IAutoQen"), (3, b"s", member.encode()),
              (6, b"s", b":1.1"), (7, b"s", b":1.2"), (8, b"g", b"s")]
    return dbus_message(order, 1, serial, fields, body, None if claimed is None else claimed + 5)


write("busbytes", "calls", bytes([7]) + text_call(b"l", 1, "GetStrData", "GetCntRepData 0") +
      text_call(b"B", 2, "SetStrData", "SetStrAliasPrt 0 x"))
def text_record(chars):
    return bytes([len(chars)]) + bytes(chars)


# A text of 255 bytes and then "я" (alphabet byte 1), so that
# the head ends inside a character; the first read ends at the head's last
# byte.
write("busbytes", "described", bytes([0]) + bytes([3]) + struct.pack("<H", 371) +
      bytes([0, 1]) + text_record([4] * 3) +
      bytes([1, 1]) + text_record([3] + [4] * 251 + [1]) + struct.pack("<H", 65) +
      bytes([2, 2]) + text_record([]) + struct.pack("<H", 4000) +
      bytes([1, 0x30]) + text_record([3, 2, 1, 0] * 60) + struct.pack("<H", 64) + bytes([4]))
write("busbytes", "large-call", bytes([255]) + text_call(b"l", 3, "SetStrData", "SetStrAliasPrt 0 " + "x" * 600,
                                                         claimed=2 << 20) + b"x" * 4096)
