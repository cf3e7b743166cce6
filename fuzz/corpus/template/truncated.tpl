<?xml version="1.0"?>
<template>
	<timeStudies timeStudySize="0" selectedIndex="2">
		<rsi AltertActive="0" windowNumber="0" length="1" emaLength="1" upperBand="1" lowerBand="1" drawRSI="1" drawEMA="1" />
		<macd AltertActive="0" windowNumber="1" fast="1" slow="1" signal="1" priceType="1" maType="1" />
		<adx AltertActive="0" windowNumber="2" length="10" reference="10" />
	</timeStudies>
	<indicat