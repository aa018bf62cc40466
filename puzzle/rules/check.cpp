// SPDX-License-Identifier: MIT
// The rule of the puzzle: link the gears, walk the links outward from every Start gear giving
// each driven wheel its sense and starting angle, then look for a jam.
//
// The walk. Read plainly, the walk from one source is a breadth-first search in which a gear
// counts as visited only once it leaves the queue, so a gear is queued, driven and spreads once
// for every shortest route to it; on a large open board that is exponential in the distance.
// What it leaves behind can be had in time linear in the links:
//  - The links form a grid graph, which is bipartite, so every drive goes from a gear at one
//    distance d from the source to a neighbour at d + 1: gears are visited when they leave the
//    queue, and all gears at distance d leave it before any at d + 1.
//  - A gear is driven only by gears one step nearer, so its state is final before it first
//    spreads, and its repeated queue entries all drive their neighbours identically.
//  - A drive overwrites the driven gear's senses (rotateDir) and wheel angles, and records the
//    driver's sense on one socket of nearbyRotateDir. A socket faces one neighbour, so every
//    drive through it records the same value. The end state of a gear is therefore: one
//    nearbyRotateDir entry per driver, and the senses and angles of the driver whose drive
//    comes last in queue order.
//  - The last drive of a gear comes from the driver whose last queue entry is latest (each
//    entry of a driver drives it once). So the walk needs, per distance, the gears in the order
//    of their last queue entries. For distance d + 1 that order is the order of each gear's last
//    sighting while the gears of distance d (in their order) list their neighbours in socket
//    order; scanning that backwards, first sightings are last sightings.
// So each layer is scanned once, backwards: the first sighting of a gear is its last drive,
// which is made in full and lists the gear for the next layer; a later sighting is an earlier
// drive, whose only lasting effect is the sense it records on its own socket. The next layer is
// then reversed into queue order. Nothing is reset between the walks of two sources, so what
// they record adds up exactly as it does when the walk is read plainly.
//
// Wheel angles: a drive reads the driving wheel's angle as the scene's transform reads it back
// (wheel_angles.h), so the angles are the scene's to the last bit.
#include "puzzle/rules/check.h"

#include <algorithm>

#include "puzzle/rules/game_extension.h"
#include "puzzle/rules/gear_traits.h"

namespace Rules {

namespace {
// The fixed angle rule of single-wheel pieces: driven z = kSingleWheelOffset - driver z.
constexpr float kSingleWheelOffset = -37.048f;
constexpr std::uint32_t kNoCell = std::numeric_limits<std::uint32_t>::max();

std::size_t Side(Direction d) { return static_cast<std::size_t>(d) - 1; }
}  // namespace

class CheckRun {
 public:
  CheckRun(const Board& board, const GameConfiguration& config, Workspace& ws, const CheckOptions& options)
      : board_(board), config_(config), ws_(ws), options_(options), rows_(static_cast<std::size_t>(board.height())) {}

  const CheckResult& Run() {
    Prepare();
    std::size_t starts = 0;
    for (std::size_t cell = 0; cell < board_.CellCount(); ++cell) {
      if (board_.PieceAt(cell) != GearType::Start) continue;
      const Euler wheel = starts < options_.startWheels.size() ? options_.startWheels[starts] : Euler{};
      ++starts;
      CheckRotateFromStart(static_cast<std::uint32_t>(cell), wheel);
    }
    FindJamAndEnds();
    if (result().stuck && !options_.outcomeOnly) Explain();
    CheckResult& r = result();
    r.outcome = r.stuck ? Outcome::Jammed : r.everyEndTurns ? Outcome::Won : Outcome::NotYet;
    r.pieces_ = std::span<const PieceResult>(ws_.pieces.data(), board_.CellCount());
    r.rows_ = rows_;
    r.order_ = ws_.order;
    r.walkStarts_ = ws_.walkStarts;
    return r;
  }

 private:
  CheckResult& result() { return ws_.result; }

  // Clears what the last check left: Normal and End gears lose their senses and their link to
  // a source; a Start gear is connected and turns clockwise on every socket; a Block has none.
  void Prepare() {
    const std::size_t cells = board_.CellCount();
    if (ws_.pieces.size() < cells) ws_.pieces.resize(cells);
    if (ws_.stamps.size() < cells) ws_.stamps.resize(cells, 0);
    ws_.order.clear();
    ws_.walkStarts.clear();
    ws_.firstChain.clear();
    ws_.otherChain.clear();
    ws_.result = CheckResult{};
    std::size_t starts = 0;
    for (std::size_t cell = 0; cell < cells; ++cell) {
      PieceResult& r = ws_.pieces[cell];
      r = PieceResult{};
      if (board_.PieceAt(cell) != GearType::Start) continue;
      ++starts;
      r.connected = true;
      const GearTraits& t = Traits(GearType::Start);
      for (std::uint8_t k = 0; k < t.socketCount; ++k) r.rotate[Side(t.sockets[k])] = RotateDirection::Clockwise;
    }
    // A walk reaches each gear once: room for every walk reaching every cell, so that no later
    // check of a board this size with this many sources grows anything.
    ws_.order.reserve(starts * cells);
    ws_.walkStarts.reserve(starts);
    ws_.firstChain.reserve(cells);
    ws_.otherChain.reserve(cells);
    if (options_.outcomeOnly) return;
    // The offset lists, looked up once; a missing one fails only when a drive needs it.
    for (std::size_t driven = 0; driven < 3; ++driven)
      for (std::size_t driver = 0; driver < 3; ++driver)
        lists_[driven][driver] = config_.OffsetList(static_cast<GearElementType>(driven), static_cast<GearElementType>(driver));
    for (GearType t : kAllGearTypes) inside_[static_cast<std::size_t>(t)] = config_.GetInsideRotateOffset(t);
  }

  // The cell across socket `d` of `cell` when the piece there has a socket facing back;
  // kNoCell when the socket is not linked.
  std::uint32_t LinkedNeighbour(std::uint32_t cell, Direction d) const {
    const std::size_t y = cell % rows_;
    std::size_t n;
    switch (d) {
      case Direction::Up:
        if (y == 0) return kNoCell;
        n = cell - 1;
        break;
      case Direction::Down:
        if (y + 1 == rows_) return kNoCell;
        n = cell + 1;
        break;
      case Direction::Right:
        n = cell + rows_;
        if (n >= board_.CellCount()) return kNoCell;
        break;
      case Direction::Left:
        if (cell < rows_) return kNoCell;
        n = cell - rows_;
        break;
      default: return kNoCell;
    }
    return Traits(board_.PieceAt(n)).HasSocket(GameExtension::GetOppositeDirection(d)) ? static_cast<std::uint32_t>(n) : kNoCell;
  }

  void CheckRotateFromStart(std::uint32_t startCell, const Euler& startWheel) {
    std::vector<std::uint32_t>& stamps = ws_.stamps;
    std::vector<Drive>& order = ws_.order;
    // Every layer of a walk takes a new stamp; a cell whose stamp is below walkBase has not been
    // reached by this walk.
    if (ws_.stamp > std::numeric_limits<std::uint32_t>::max() - stamps.size() - 2) {
      std::fill(stamps.begin(), stamps.end(), 0u);
      ws_.stamp = 0;
    }
    const std::uint32_t walkBase = ++ws_.stamp;
    ws_.walkStarts.push_back(static_cast<std::uint32_t>(order.size()));
    order.push_back({startCell, Drive::kSource, 0});
    stamps[startCell] = walkBase;

    std::size_t layerBegin = order.size() - 1;
    while (layerBegin < order.size()) {
      const std::size_t layerEnd = order.size();
      const std::uint32_t nextStamp = ++ws_.stamp;
      // Backwards over the layer and over each gear's sockets: first sightings are last drives.
      for (std::size_t i = layerEnd; i-- > layerBegin;) {
        const Drive driver = order[i];
        const GearType driverType = board_.PieceAt(driver.cell);
        const GearTraits& dt = Traits(driverType);
        const PieceResult& driverState = ws_.pieces[driver.cell];
        // The driving wheels' angles as they read back, worked out once per wheel.
        Euler wheel[2];
        bool wheelKnown[2] = {false, false};
        for (std::uint8_t k = dt.socketCount; k-- > 0;) {
          const Direction dir = dt.sockets[k];
          const std::uint32_t next = LinkedNeighbour(driver.cell, dir);
          if (next == kNoCell) continue;
          const GearType nextType = board_.PieceAt(next);
          if (nextType == GearType::Start) continue;
          const Direction facing = GameExtension::GetOppositeDirection(dir);
          const RotateDirection sense = driverState.rotate[Side(dir)];
          std::uint32_t& stamp = stamps[next];
          if (stamp == nextStamp) {
            // An earlier drive of a gear already driven for the last time.
            ws_.pieces[next].nearby[Side(facing)] = sense;
            continue;
          }
          if (stamp >= walkBase) continue;
          stamp = nextStamp;
          order.push_back({next, static_cast<std::uint32_t>(i), driver.distance + 1});
          const std::size_t w = dt.IsTwoWheel() ? k : 0;
          if (!options_.outcomeOnly && !wheelKnown[w]) {
            wheel[w] = driver.from == Drive::kSource ? startWheel : ReadBack(driverState.wheels[w]);
            wheelKnown[w] = true;
          }
          SetRotate(next, nextType, facing, sense, wheel[w], driverType);
        }
      }
      // Into the order of the gears' last queue entries, the order in which they spread.
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(layerEnd), order.end());
      layerBegin = layerEnd;
    }
  }

  // Drives the gear on `cell` through its socket `sourceDir` from a wheel turning `sense` whose
  // angles read back as `e`.
  void SetRotate(std::uint32_t cell, GearType type, Direction sourceDir, RotateDirection sense, const Euler& e, GearType sourceType) {
    const GearTraits& t = Traits(type);
    PieceResult& r = ws_.pieces[cell];
    r.connected = true;
    r.nearby[Side(sourceDir)] = sense;
    const RotateDirection opposite = GameExtension::OppositeRotateDirection(sense);
    if (t.IsTwoWheel()) {
      // The wheel meshing with the driver turns against it; the other, meshing with the first,
      // turns with the driver.
      for (std::uint8_t k = 0; k < t.socketCount; ++k) r.rotate[Side(t.sockets[k])] = t.sockets[k] == sourceDir ? opposite : sense;
    } else if (t.IsSingleWheel()) {
      for (std::uint8_t k = 0; k < t.socketCount; ++k) r.rotate[Side(t.sockets[k])] = opposite;
    }
    if (options_.outcomeOnly) return;
    r.driven = true;
    if (t.IsSingleWheel()) {
      r.wheels[0] = {e.x, e.y, kSingleWheelOffset - e.z};
      return;
    }
    const GearElementType driven = t.sizeClass, driver = Traits(sourceType).sizeClass;
    const float b = GameConfiguration::RotationZ(lists_[static_cast<std::size_t>(driven)][static_cast<std::size_t>(driver)], driven,
                                                 driver, sourceDir, e.z);
    const float inner = inside_[static_cast<std::size_t>(type)] - b;
    for (std::uint8_t i = 0; i < t.wheels; ++i) r.wheels[i] = {e.x, e.y, t.sockets[i] == sourceDir ? b : inner};
  }

  void FindJamAndEnds() {
    CheckResult& out = result();
    for (std::size_t cell = 0; cell < board_.CellCount(); ++cell) {
      const GearType type = board_.PieceAt(cell);
      const PieceResult& r = ws_.pieces[cell];
      if (type == GearType::End && !r.connected) out.everyEndTurns = false;
      if (out.stuck || type == GearType::None) continue;
      const SocketJam jam = JamTest(type, r.nearby);
      if (!jam.stuck) continue;
      out.stuck = true;
      out.firstStuck = board_.CellAt(cell);
      out.jam_.gear = out.firstStuck;
      out.jam_.firstSocket = jam.first;
      out.jam_.otherSocket = jam.other;
      // Asked for the outcome only, the first jam decides it.
      if (options_.outcomeOnly) return;
    }
  }

  // The chains of the two disagreeing drives of the first stuck gear.
  void Explain() {
    CheckResult& out = result();
    const auto gear = static_cast<std::uint32_t>(board_.Index(out.firstStuck));
    Chain(gear, out.jam_.firstSocket, ws_.firstChain);
    Chain(gear, out.jam_.otherSocket, ws_.otherChain);
    // What each drive makes of the wheel at the other socket: a single wheel turns against its
    // driver; of two wheels, the one meshing with the driver turns against it and the other with it.
    const GearTraits& t = Traits(board_.PieceAt(gear));
    const PieceResult& r = ws_.pieces[gear];
    const RotateDirection first = r.nearby[Side(out.jam_.firstSocket)];
    const RotateDirection other = r.nearby[Side(out.jam_.otherSocket)];
    out.jam_.firstSense = t.IsTwoWheel() ? first : GameExtension::OppositeRotateDirection(first);
    out.jam_.otherSense = GameExtension::OppositeRotateDirection(other);
    out.jam_.firstChain = ws_.firstChain;
    out.jam_.otherChain = ws_.otherChain;
    out.hasJam_ = true;
  }

  // The chain of the drive through `socket` of `gear`: the socket keeps the sense of the last
  // walk that drove through it, which is the last walk in which the neighbour there is one link
  // nearer the Start than the gear.
  void Chain(std::uint32_t gear, Direction socket, std::vector<Cell>& chain) const {
    const std::uint32_t neighbour = LinkedNeighbour(gear, socket);
    if (neighbour == kNoCell) return;
    const std::vector<Drive>& order = ws_.order;
    for (std::size_t w = ws_.walkStarts.size(); w-- > 0;) {
      const std::size_t begin = ws_.walkStarts[w];
      const std::size_t end = w + 1 < ws_.walkStarts.size() ? ws_.walkStarts[w + 1] : order.size();
      std::size_t atNeighbour = end, atGear = end;
      for (std::size_t i = begin; i < end; ++i) {
        if (order[i].cell == neighbour) atNeighbour = i;
        if (order[i].cell == gear) atGear = i;
      }
      if (atNeighbour == end || atGear == end || order[atGear].distance != order[atNeighbour].distance + 1) continue;
      for (std::uint32_t i = static_cast<std::uint32_t>(atNeighbour); i != Drive::kSource; i = order[i].from)
        chain.push_back(board_.CellAt(order[i].cell));
      return;
    }
  }

  const Board& board_;
  const GameConfiguration& config_;
  Workspace& ws_;
  const CheckOptions& options_;
  const std::size_t rows_;
  const std::vector<float>* lists_[3][3] = {};
  float inside_[kAllGearTypes.size()] = {};
};

SocketJam JamTest(GearType type, const std::array<RotateDirection, 4>& nearbyBySide) {
  const GearTraits& t = Traits(type);
  SocketJam jam;
  RotateDirection first = RotateDirection::None;
  for (std::uint8_t k = 0; k < t.socketCount; ++k) {
    const Direction d = t.sockets[k];
    const RotateDirection v = nearbyBySide[Side(d)];
    if (v == RotateDirection::None) continue;
    if (first == RotateDirection::None) {
      first = v;
      jam.first = d;
      continue;
    }
    if ((t.IsSingleWheel() && v != first) || (t.IsTwoWheel() && v == first)) {
      jam.stuck = true;
      jam.other = d;
      return jam;
    }
  }
  return SocketJam{};
}

const CheckResult& Check(const Board& board, const GameConfiguration& config, Workspace& workspace, const CheckOptions& options) {
  return CheckRun(board, config, workspace, options).Run();
}

}  // namespace Rules
