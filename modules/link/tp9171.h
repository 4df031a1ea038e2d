#pragma once
// One Ttp9171 object is one link between the PC and the measuring modules of
// the module line. Its medium is a four-channel PC link board, one of the
// serial ports COM1..COM4, or one COM line of the external link board 8363
// opened through the outside server (Srv8363.h). Every exchange with a
// module goes through a link: the binary module frame with its reply (see
// FrameCodec.h), frames routed through a hub module, identification and
// reset, and short text and binary messages.
//
// The fields are the link's state as its users read and set it (drivers fill
// Buf before a frame and read it after a reply). The link has no lock: one
// thread at a time uses it (the poll thread, or the main thread while no
// cycle runs). Every byte waits at most 300 ms, a routed reply 1000 ms, and
// none past the bound the closing of the line sets (tp9171::BoundWaits).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PortIo.h"
#include "platform/SerialPort.h"
#include "platform/Ticks.h"

namespace tp9171 {
std::shared_ptr<platform::PortIo> PortAccess();
}

class Ttp9171 {
 public:
  Ttp9171() = default;
  // Closes the COM port; a board or a server line is not closed here.
  ~Ttp9171() = default;
  Ttp9171(const Ttp9171&) = delete;
  Ttp9171& operator=(const Ttp9171&) = delete;

  // Settings; a value out of range leaves the old one.
  void SetResonator(int32_t hz);  // 1000000..32000000, else ErrorText
  void SetCmdCode(int32_t n);     // 0..7
  void SetLinkKind(uint8_t kind); // 0..3 = COM1..COM4, 4 = PC board
  void SetChannel(int32_t n);     // 1..36
  void SetAddress(int32_t n);     // 0..255
  void SetLink(int32_t n);        // 1..23
  void SetBoardNumber(int32_t n); // 1..4
  void SetBaud(int32_t rate);     // to BaudCode; an unknown rate gives 4800
  void SetPortAddr(int32_t base); // to PortCode; an unknown base gives $300
  static int32_t CodeToBaud(int32_t code);
  static int32_t CodeToPort(int32_t code);
  // Rate code of a rate in bit/s: 1200 -> 0 .. 115200 -> 7, any other 0.
  static uint8_t RateToCode(int32_t rate);

  int32_t GetComNumber() const { return LinkKind < 4 ? LinkKind + 1 : 0; }
  int32_t GetChannel() const { return Channel; }
  int32_t GetBoardNumber() const { return BoardNumber; }
  bool IsOpen() const { return IsOpenFlag; }
  bool IsBoardOpen() const { return BoardOpen; }
  bool IsComOpen() const { return ComOpen; }
  const std::string& GetErrorText() const { return ErrorText; }
  void SetErrorText(const std::string& text) { ErrorText = text; }

  // Opens or closes a polled link on its medium: the board, a server line
  // (SrvAppId != 0) or the COM port. OpenAdapter does the same for the
  // stand-alone service link (board or COM port).
  void Open(bool value);
  void OpenAdapter(bool value);

  // Frames. Channel: the board channel 1..16 counted from the link's I/O
  // base (a COM link ignores it). Link 1..20 routes through the hub. 0 when
  // sent; -2, and nothing sent, for a payload longer than the frame's length
  // byte can tell (254 bytes, 249 routed).
  int32_t SendFrame(int32_t channel, int32_t link, uint32_t address, int32_t cmd, int32_t count);
  int32_t SendCmd(int32_t channel, int32_t link, uint32_t address, int32_t cmd) {
    return SendFrame(channel, link, address, cmd, 0);
  }
  // 0 ok, -3 no module on the line (status bit 3 clear), -1 time-out or malformed.
  int32_t RecvFrame(int32_t channel);
  int32_t RecvReply(int32_t channel, int32_t link);
  int32_t SendRoutedFrame(int32_t channel, int32_t link, uint32_t address, int32_t cmd, int32_t count);
  std::string PollRouted(int32_t channel, int32_t link);
  int32_t RecvRouted(int32_t channel, int32_t link);

  // Identification (command 7) of the module at the fields Link and Address:
  // its name, "?" without a valid reply, empty when no module is on the line.
  std::string Identify();
  std::string GetModuleName() { return Identify(); }
  // Reset (command 0): 0, -1 no valid reply, -3 no module on the line.
  int32_t ResetModule();

  // Text messages ($1F $1F text checksum $1A, raw, on the field Channel);
  // text in UTF-8, Windows-1251 on the wire.
  void SendTextMsg(const std::string& text);
  std::string RecvTextMsg();
  // Binary messages: a frame with CmdCode to the fields; bytes as they
  // travel. 0 when sent; -2 for a message longer than its frame carries
  // (ErrorText says how long it may be), -1 on a closed link.
  int32_t SendBinMsg(const std::string& bytes);
  std::string RecvBinMsg();

  // One byte on the link's medium: WriteByte 1 (COM) or 0 (board) when
  // written, negative when not; ReadByte the byte, or -1 after 300 ms.
  int32_t WriteByte(int32_t channel, uint8_t b);
  int32_t ReadByte(int32_t channel);
  // Waits ms milliseconds, through the wait hook when one is set.
  static void WaitMs(int32_t ms);
  // How WaitMs waits: the owner of the line may keep its event loop running
  // while its own thread waits; without a hook (nullptr) it sleeps. Any
  // thread may wait meanwhile: the hook decides per thread.
  using TWaitHook = void (*)(int32_t ms);
  static void SetWaitHook(TWaitHook hook);

  // Opens this link's own port COMn at the rate (its code picks the line
  // rate): 1 ok, -1 when the port cannot be opened.
  int32_t OpenComPort(int32_t comNo, int32_t rate);

  // --- The PC link board (tp9171Board.cpp) ---
  // The routines take the 0-based channel index c, 0..15, counted from the
  // board's I/O base; BoardReadByte takes the 1-based channel. Results: -1
  // a time-out or failure, -2 no byte or an invalid argument.
  int32_t BoardWriteByte(int32_t c, uint8_t b);
  int32_t BoardGetByte(int32_t c);
  // Drops what channel index c has received and not read yet, without
  // waiting for more (a newer board's status port says whether a byte waits,
  // an older board answers a read with "no byte").
  void BoardPurge(int32_t c);
  // A byte with line-break detection: 31 zero bytes in a row pass as data,
  // the 32nd re-initialises the board and gives -1, and so does every byte
  // after it until a non-zero one comes.
  int32_t BoardReadByte(int32_t channel);
  // Older generation: four ports from PortGroup, the command and its echo in
  // the high nibbles.
  int32_t ReadStatus();
  int32_t WaitReady(int32_t c);
  int32_t ResetChannel(int32_t c);
  void ClearPorts(int32_t c);
  // Newer generation, at the status port of a channel (Base + 2c).
  bool NewPutByte(int32_t port, uint8_t b);
  int32_t NewGetByte(int32_t port);
  bool NewCommand(int32_t port, uint8_t cmd);
  int32_t NewReadByte(int32_t port);
  int32_t NewWrite(int32_t port, uint8_t b);
  int32_t NewSetRate(int32_t port, int32_t rate, int32_t resonator);
  void NewPrepare(int32_t port);
  std::string NewIdentify(int32_t port);
  // Generation detection and initialisation (0 / -1).
  bool DetectNewBoard();
  bool DetectNewBoardCh1();
  int32_t InitBoard(int32_t group);
  int32_t InitBoardAdapter(int32_t group);
  // Line rates: 0, -1 not set, -2 invalid.
  int32_t SetBoardRates(int32_t group, int32_t rate, int32_t resonator);
  int32_t SetRate(int32_t group, int32_t rate, int32_t resonator);
  int32_t SetChannelRate(int32_t rate, int32_t resonator) { return SetRate(0, rate, resonator); }
  int32_t Base() const { return CodeToPort(PortCode); }

  // The external board's server (Srv8363.cpp).
  bool SrvOpenLine(int32_t line, int32_t rate);
  bool SrvLock();
  void SrvUnlock();
  int32_t SrvSetupLine(int32_t line, int32_t sub, int32_t rate);

  // --- State ---
  platform::ComQueues ComStat;  // queues after a failed COM read
  // Last stable status of an older board: high nibbles of ports +3..+0.
  int32_t StatusS3 = 0, StatusS2 = 0, StatusS1 = 0, StatusS0 = 0;
  uint32_t PortGroup = 0;       // older board: I/O address of the port group
  uint32_t CommErrors = 0;      // errno of a failed COM read
  std::array<uint8_t, 4356> Buf{};
  platform::SerialPort Com;     // the open COM port, if any
  int32_t ZeroCount = 0;        // zero bytes read in a row from the board
  int32_t RecvLen = 0;          // payload length of the last reply
  bool NewBoard = false;        // the board has its own controller
  int32_t BoardNumber = 1;      // 1..4, also the position in tp9171::Links
  std::string ModuleName;       // last identification reply
  std::string LastSent;         // last text or binary message sent
  std::string RecvText;         // last text or binary message received
  uint8_t PortCode = 4;         // board I/O base code ($300)
  int32_t Resonator = 10994000; // board crystal in Hz
  int32_t CmdCode = 0;          // command of SendBinMsg
  int32_t Channel = 1;
  uint32_t Address = 1;
  int32_t Link = 0;
  uint8_t BaudCode = 2;         // 4800
  uint8_t LinkKind = 4;         // 0..3 COM1..COM4, 4 PC board
  bool IsOpenFlag = false;
  bool BoardOpen = false;
  bool ComOpen = false;
  bool LineOpen = false;
  int32_t SrvAppId = 0;         // non-zero: a COM-kind link is a server line
  std::string ErrorText;
  int32_t ErrCount = 0;         // failed replies and routed polls

 private:
  void OpenCom(bool value);
  void OpenLine8363(bool value);
  void OpenBoard(bool value);
  void OpenBoardAdapter(bool value);
  void OpenBoardAs(bool value, bool adapter);
  int32_t InitOlderBoard(int32_t group);
  void UpdateOpenFlag() { IsOpenFlag = BoardOpen || ComOpen || LineOpen; }
  // Drops the stale input of the channel, then sends the frame in out_.
  void WriteFrame(int32_t channel);
  void PurgeInput(int32_t channel);
  std::string ReadTextFrame();
  int32_t ComWriteByte(uint8_t b);
  int32_t ComReadByte();
  void SelectGroup(int32_t c);
  int32_t OlderRate(int32_t group, int32_t rate, int32_t resonator);

  std::vector<uint8_t> out_;  // the frame being sent
  // The board's ports, those of tp9171::PortAccess when the link was made
  // and again at each opening of the board.
  std::shared_ptr<platform::PortIo> ports_ = tp9171::PortAccess();
  bool srvHeld_ = false;  // this link holds the server's busy lock
};

// The link unit: the table of polled links and the configuration loaders
// (tp9171Cfg.cpp).
namespace tp9171 {

// Links[1..4]; a module's board number indexes it. LinkCount is the highest
// filled position: a link that did not open keeps its place and is counted,
// so that no later loader overwrites it and FreeAll frees it.
extern std::array<std::unique_ptr<Ttp9171>, 5> Links;
extern int32_t LinkCount;
// The stand-alone service link, null until the service creates it.
extern std::unique_ptr<Ttp9171> AdapterLink;
// Entries 4..19: board channels in use, 4 + (board - 1) * 4 + (channel - 1);
// entries 20..23: external-board lines 1..4 in use.
extern std::array<bool, 24> ChannelUsed;

// tp9171.cfg: 0, or the position of a board that did not open. A board
// number outside 1..4 is a configuration fault (exit code 1).
int32_t LoadCfg();
// tpCom.cfg: 0, -1 a COM number outside 1..4, or the position of a port
// that did not open.
int32_t LoadComCfg();
// tp8363.cfg: 0, -1 the file is missing or a COM number is outside 1..4, or
// the position of a line that did not open.
int32_t LoadCfg8363();
// Closes and frees every link; the loaders can run again afterwards.
void FreeAll();

void ScanChannelUse();
void ScanLineUse8363();

// LinksLoaded := false and a message box "Text (Detail) "; result 121.
int32_t ShowCfgError(const std::string& text, const std::string& detail);
bool ComCanOpen(int32_t comNo);
// A link whose COM port is open has COM number comNo.
bool LineHeld(int32_t comNo);

// What a module's COM value names: a channel of link board 1..4, serial port
// COM1..COM4, or line 1..4 of the external board.
enum class TMedium { Board, Com, Line };
// Position 1..4 of the link that serves it: the board link at the board's
// own position (line n of tp9171.cfg is board n) that carries that number, or
// the first serial-port link, or the first external-board line link, of that
// COM number; 0 when no link of that kind and number exists.
int32_t LinkPosition(TMedium medium, int32_t number);
// An open board link at I/O base `port` has board channel n (1..16) in use.
bool BoardChannelOpen(int32_t port, int32_t n);
// Controller name of a newer-generation board at `port`; empty when none answers.
std::string ReadBoardName(int32_t port);

// The port access of the link boards: none (every read $FF) until the
// program installs the machine's ports, or a test a simulated board. Board
// links take it when they open. `refused` says why the machine's ports were
// refused, if they were: the first board link that opens writes it to
// standard error, once.
void SetPortAccess(std::shared_ptr<platform::PortIo> ports, std::string refused = {});
std::shared_ptr<platform::PortIo> PortAccess();

// A bound on every wait of every link, set while the module line closes so
// that modules which do not answer cannot hold the closing up: a byte wait,
// a routed reply and WaitMs end by `deadline` at the latest, and past it
// every byte fails at once (one that has come already is still taken). A
// default time_point lifts the bound.
void BoundWaits(platform::TickClock::time_point deadline);
// The bound; time_point::max() while there is none.
platform::TickClock::time_point WaitBound();
// `limit` shortened to what the bound leaves, 0 past it.
std::chrono::milliseconds BoundedWait(std::chrono::milliseconds limit);

}  // namespace tp9171
