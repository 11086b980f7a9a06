#pragma once
// The effect node as the visual manager sees it: a scene node with a start
// and an end time on the frame timer's clock (both 0: endless). A node going
// away leaves the manager's timed and named maps itself, whoever deletes it.

#include "dsp/drw/DrwNode.h"

class CVisFxNode : public CDrwNode {
 public:
  CVisFxNode(IDrwRenderScene* context, CDrwNodeLink* link, double startTime, double endTime)
      : CDrwNode(context, link), m_startTime(startTime), m_endTime(endTime) {}
  ~CVisFxNode() override;

  double GetStartTime() const { return m_startTime; }
  double GetEndTime() const { return m_endTime; }
  bool IsEndless() const { return m_startTime == 0.0 && m_endTime == 0.0; }

 private:
  double m_startTime;
  double m_endTime;
};
