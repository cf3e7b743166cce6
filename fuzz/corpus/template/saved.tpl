<?xml version="1.0"?>
<template>
	<timeStudies timeStudySize="0" selectedIndex="2">
		<rsi AltertActive="0" windowNumber="0" length="1" emaLength="1" upperBand="1" lowerBand="1" drawRSI="1" drawEMA="1" />
		<macd AltertActive="0" windowNumber="1" fast="1" slow="1" signal="1" priceType="1" maType="1" />
		<adx AltertActive="0" windowNumber="2" length="10" reference="10" />
	</timeStudies>
	<indicators>
		<ma AltertActive="0" drawLine1="1" length1="1" offset1="1" priceType1="0" maType1="0" color1="16711935" style1="0" drawLine2="1" length2="1" offset2="1" priceType2="0" maType2="0" color2="16711935" style2="0" drawLine3="1" length3="1" offset3="1" priceType3="0" maType3="0" color3="16711935" style3="0" drawLine4="1" length4="1" offset4="1" priceType4="0" maType4="0" color4="16711935" style4="0" />
	</indicators>
	<state barType="0" showBars="1" showSwings="0" showMarker="0" indicatorsTabbed="1" thickBars="0" cd="0" />
</template>
