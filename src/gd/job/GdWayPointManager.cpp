/*
 * Steps an index through a list of points and saves, loads and checksums that state. NextWayPoint
 * moves the index, with a flag holding the direction of a patrol, and both it and
 * GetCurrentWayPoint read the point through PointAt, which gives (0, 0) for an index without a
 * point. Save and Load must keep the same field order, since nothing in the stream names the
 * fields.
 */
#include "gd/job/GdWayPointManager.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"

SGdPoint2 CGdWayPointManager::PointAt(uint8_t index) const {
  return index != kNotBegun && index < m_points.size() ? m_points[index] : SGdPoint2{};
}

SGdPoint2 CGdWayPointManager::GetCurrentWayPoint() const { return PointAt(m_current); }

SGdPoint2 CGdWayPointManager::NextWayPoint() {
  if (!m_points.empty()) {
    if (m_current == kNotBegun && m_backward == 0) {
      m_current = 0;
    } else if (m_backward == 0) {
      const uint8_t next = static_cast<uint8_t>(m_current + 1);
      // The turn at the far end of a patrol: over three points the index goes 0, 1, 2 and then 1
      // with the flag set, so the last point is not given twice.
      if (next >= m_points.size() && m_patrol != 0) {
        m_current = static_cast<uint8_t>(m_current - 1);
        m_backward = 1;
      } else if (m_current < m_points.size()) {
        // Once past the end a walk stays there: counting on, the index would
        // come round to 255 and start the walk again.
        m_current = next;
      }
    } else if (m_current == kNotBegun) {
      // A patrol over one point turned back before its start: it is over.
    } else if (m_current > 0) {
      m_current = static_cast<uint8_t>(m_current - 1);
    } else {
      // Back at the start, the patrol turns forward and goes straight on to 1, so point 0 is not
      // given twice either.
      m_current = 1;
      m_backward = 0;
    }
  }
  return PointAt(m_current);
}

void CGdWayPointManager::GetRemainingWayPoints(std::vector<SGdPoint2>& points) const {
  if (m_patrol != 0) {
    points.insert(points.end(), m_points.begin(), m_points.end());
    return;
  }
  if (m_current == kNotBegun) return;
  for (size_t i = m_current; i < m_points.size(); ++i) points.push_back(m_points[i]);
}

void CGdWayPointManager::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_points.size()));
  // The bound is cut to 16 bits just as the count above is, so the two agree: 65537 points give a
  // count of 1 and one point.
  for (size_t i = 0; i < static_cast<uint16_t>(m_points.size()); ++i) {
    StreamWrite<float>(out, m_points[i].x);
    StreamWrite<float>(out, m_points[i].y);
  }
  StreamWrite<uint8_t>(out, m_current);
  StreamWrite<uint32_t>(out, m_patrol);
  StreamWrite<uint32_t>(out, m_backward);
}

void CGdWayPointManager::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CGdWayPointManager::Load: wrong file version! (Version: " + std::to_string(version) +
                             ")\n");
  }
  const uint16_t count = StreamRead<uint16_t>(in);
  // Two floats make 8 bytes a point. The test comes before the reserve, so a false count throws
  // before the list grows.
  StreamCheckRemaining(in, uint64_t(count) * 8);
  m_points.reserve(m_points.size() + count);
  for (uint16_t i = 0; i < count; ++i) {
    SGdPoint2 p;
    p.x = StreamRead<float>(in);
    p.y = StreamRead<float>(in);
    m_points.push_back(p);
  }
  m_current = StreamRead<uint8_t>(in);
  m_patrol = StreamRead<uint32_t>(in);
  m_backward = StreamRead<uint32_t>(in);
}

void CGdWayPointManager::WriteCrc(CBaseStreamOutput& out) const {
  StreamWriteRun<uint8_t, uint32_t, uint32_t>(out, m_current, m_patrol, m_backward);
}
