// A viewer view and the model that it shows; add-ins ask for the model's type.
#pragma once

#include "ZelmoViewApi.h"

class ZELMOVIEW_HOST_API VorlanModel {
 public:
  explicit VorlanModel(int modelType = 1);
  virtual int GetModelType();
  virtual ~VorlanModel();

  int m_modelType;
};

class ZELMOVIEW_HOST_API VorlanView {
 public:
  explicit VorlanView(VorlanModel* model = nullptr);
  VorlanModel* GetVorlanModel();

  VorlanModel* m_model;
};
